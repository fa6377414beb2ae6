// Values worked out once per key and looked up after.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/logic/remembered.h"

namespace {

// Every key lands in a few slots: the probing and the table's growth have
// to do all the work.
struct FewSlots {
  uint64_t operator()(int key) const { return static_cast<uint64_t>(key % 3); }
};

TEST(TerminalMemo, EachValueWorkedOutOnceAndKeptWhereItIs) {
  term::Memo<int, std::string, FewSlots> memo;
  int workedOut = 0;
  std::vector<const std::string*> first;
  for (int key = 0; key < 1000; ++key) {
    first.push_back(&memo.Get(key, [&] {
      ++workedOut;
      return std::to_string(key);
    }));
  }
  for (int key = 999; key >= 0; --key) {
    const std::string& value = memo.Get(key, [&] {
      ++workedOut;
      return std::string("again");
    });
    EXPECT_EQ(value, std::to_string(key));
    EXPECT_EQ(&value, first[static_cast<size_t>(key)]) << key;
  }
  EXPECT_EQ(workedOut, 1000);
  memo.Clear();
  EXPECT_EQ(memo.Get(7, [] { return std::string("new"); }), "new");
}

TEST(TerminalMemo, AWorkOutMayAskForOthers) {
  term::Memo<int, int, FewSlots> memo;
  // Each value asks for the one below it: the memo grows while a value is
  // being worked out.
  struct Sum {
    term::Memo<int, int, FewSlots>& Memo;
    int operator()(int key) const {
      return Memo.Get(key, [&] { return key == 0 ? 0 : key + (*this)(key - 1); });
    }
  };
  EXPECT_EQ(Sum{memo}(200), 200 * 201 / 2);
  EXPECT_EQ(memo.Get(100, [] { return -1; }), 100 * 101 / 2);
}

}  // namespace
