// Values worked out once per key and looked up after.
#pragma once

namespace term {

// What `known` holds for `key`, worked out by `workOut` and kept the first
// time it is asked for.
template <typename Map, typename WorkOut>
const typename Map::mapped_type& Remembered(Map& known, const typename Map::key_type& key,
                                            WorkOut workOut) {
  auto found = known.find(key);
  if (found == known.end()) found = known.emplace(key, workOut()).first;
  return found->second;
}

}  // namespace term
