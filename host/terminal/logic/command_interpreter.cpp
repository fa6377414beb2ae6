/*
 * Turns the command line left in the keyboard ring into lines for the host and into the shell text
 * that carries them. CommandLineIn gives the line, Interpret finds the batch file's lines and the
 * directory to run them in, and ShellScript or ShellFunctionCode make text of the result, which
 * WriteHandOffFile can store. Nothing here starts a shell, and no call leaves state behind for the
 * next. Failures come back as texts; an Interpretation with neither a run nor a problem means
 * there is nothing to do.
 */
#include "host/terminal/logic/command_interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/terminal/logic/host_paths.h"
#include "host/terminal/logic/system_error.h"
#include "host/vpc/virtual_pc.h"

namespace term {

namespace fs = std::filesystem;

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char Backspace = 8;
constexpr char Escape = 27;
constexpr char CtrlZ = 26;
constexpr const char* BatchExtension = ".BAT";

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The batch file a command word names: its own name when that ends in
// .BAT, the name with .BAT added when it has no extension; nullopt for
// any other program.
std::optional<std::string> BatchFileOf(const std::string& word) {
  // The search for a dot starts after the last separator or colon, so a dot in a directory name is
  // no extension: "C:\A.B\RUN" becomes "C:\A.B\RUN.BAT".
  size_t nameStart = word.find_last_of("\\/:");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  // The extension runs from the first dot of the name, so "RUN.X.BAT" has ".X.BAT" and is no batch
  // file.
  size_t dot = word.find('.', nameStart);
  if (dot == std::string::npos) return word + BatchExtension;
  if (DosUpperCase(word.substr(dot)) == BatchExtension) return word;
  return std::nullopt;
}

// A host file's bytes; nullopt, with the reason, when it cannot be read.
std::optional<std::string> ReadHostFile(const fs::path& path, std::string& problem) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) {
    problem = "no such file";
    return std::nullopt;
  }
  if (!fs::is_regular_file(status)) {
    problem = "not a regular file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit of `text`, not of `in`, so it comes back as an empty text and
  // not as a failure.
  if (!in.is_open() || (!in && !in.eof())) {
    problem = "it cannot be read";
    return std::nullopt;
  }
  return text.str();
}

}  // namespace

std::optional<std::string> CommandLineIn(const std::vector<uint16_t>& ring) {
  std::string line;
  for (uint16_t keystroke : ring) {
    // The low byte is the keystroke's character. The keys D, I, X, Backspace, R and Enter give
    // "DIR".
    char ch = static_cast<char>(keystroke & 0xFF);
    if (ch == CarriageReturn) return line;
    if (ch == Backspace) {
      if (!line.empty()) line.pop_back();
    } else if (ch == Escape) {
      line.clear();
    } else if (ch != 0) {
      line += ch;
    }
  }
  return std::nullopt;
}

Interpretation Interpret(const vpc::VirtualPc& machine, const std::string& commandLine,
                         const ProgramPlace& program) {
  // Only the first word between blanks counts; arguments after it are neither looked at nor passed
  // on.
  size_t start = 0;
  while (start < commandLine.size() && IsBlank(commandLine[start])) ++start;
  size_t end = start;
  while (end < commandLine.size() && !IsBlank(commandLine[end])) ++end;
  if (start == end) return {};
  std::string word = commandLine.substr(start, end - start);
  std::optional<std::string> batchFile = BatchFileOf(word);
  if (!batchFile) return {};

  std::vector<std::string> lines;
  // What this run wrote comes before the disk, which is not asked at all then. An empty text
  // written still counts and gives a run without lines.
  if (std::optional<std::string> written = machine.WrittenThisRun(*batchFile)) {
    lines = LinesToRun(BatchLines(*written), machine.LinesReadWhileWriting(*batchFile));
  } else {
    std::optional<fs::path> hostFile = machine.HostPath(*batchFile);
    std::string problem;
    // Without a host path nothing is read and `problem` stays empty, so the message below names
    // the DOS path and the drive instead.
    std::optional<std::string> text = hostFile ? ReadHostFile(*hostFile, problem) : std::nullopt;
    if (!text) {
      std::string where = hostFile ? hostFile->string() : *batchFile;
      return {std::nullopt, word + ": cannot read the batch file " + where + ": " +
                                (hostFile ? problem : "no such drive") + "; nothing was run"};
    }
    lines = BatchLines(*text);
  }
  // An argument of a started program ends at a NUL, so such a line would reach a shell cut short.
  // The check covers all lines before a run is returned, so no part of the batch goes ahead.
  for (const std::string& line : lines)
    if (line.find('\0') != std::string::npos)
      return {std::nullopt, word + ": a line holds a NUL character; nothing was run"};

  char drive = machine.CurrentDriveLetter();
  std::string directory = std::string(1, drive) + ":" + machine.CurrentDirectoryOf(drive);
  fs::path hostDirectory;
  // Only the program's side is put in capitals here. The two match when the machine gives its
  // directory in capitals with a leading backslash, as "\MENUS" after "C:"; otherwise HostPath
  // decides.
  if (directory == DosUpperCase(program.DosDirectory)) {
    hostDirectory = program.HostDirectory;
  } else if (std::optional<fs::path> found = machine.HostPath(directory)) {
    hostDirectory = *found;
  } else {
    return {std::nullopt,
            word + ": the current drive " + std::string(1, drive) + ": is not on this machine"};
  }
  return {BatchRun{hostDirectory, std::move(lines)}, ""};
}

std::vector<std::string> LinesToRun(const std::vector<std::string>& written,
                                    const std::vector<vpc::SourceLine>& read) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < written.size(); ++i) {
    // Lines are paired by position, and those beyond the end of `read` stay as written. With "DIR
    // C:\WORK" read and "DIR C:" written, the first 6 characters agree and the read line's Bytes
    // are taken.
    const bool cameFromRead =
        i < read.size() && read[i].Text.compare(0, written[i].size(), written[i]) == 0;
    lines.push_back(cameFromRead ? read[i].Bytes : written[i]);
  }
  return lines;
}

std::vector<std::string> BatchLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // Tells a line under way from the empty state after a line end. Without it, "A" with CR LF would
  // give an empty second line.
  bool open = false;
  for (size_t i = 0; i < text.size() && text[i] != CtrlZ; ++i) {
    char ch = text[i];
    if (ch == CarriageReturn || ch == LineFeed) {
      // Steps over the LF of a CR LF so that the pair ends one line. Two pairs in a row still give
      // the empty line between them.
      if (ch == CarriageReturn && i + 1 < text.size() && text[i + 1] == LineFeed) ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line += ch;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single-quoted word cannot hold a quote, so the word is closed, an escaped quote added and
  // the word opened again: it's becomes 'it'\''s'.
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

std::string ShellScript(const std::vector<std::string>& lines) {
  std::string script;
  for (const std::string& line : lines) script += line + "\n";
  return script;
}

std::string ProgramCommand(const std::string& shell, const std::string& executable) {
  const std::string name = fs::path(shell).filename().string();
  // In fish a backslash inside single quotes escapes a quote or another backslash, so both are
  // escaped here and ShellQuoted does not fit.
  if (name == "fish") {
    std::string quoted = "'";
    for (char ch : executable)
      quoted += ch == '\'' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
    return "function tolkar; " + quoted + "' $argv; end\n";
  }
  // An alias needs no mark for the arguments: csh puts the rest of the command after it.
  if (name == "csh" || name == "tcsh") return "alias tolkar " + ShellQuoted(executable) + "\n";
  static const char* const posixShells[] = {"sh",   "bash", "dash",  "zsh", "ksh",  "ksh93", "mksh",
                                            "lksh", "oksh", "pdksh", "ash", "yash", "posh"};
  for (const char* posix : posixShells)
    if (name == posix) return "tolkar() { " + ShellQuoted(executable) + " \"$@\"; }\n";
  return "";  // a shell of another kind: its lines as they are
}

std::string ShellFunctionCode(const BatchRun& run) {
  // The -- ends cd's options, so a directory starting with a dash is still a directory.
  // __tolkar_home is set before the lines, which may change directory themselves.
  return "cd -- " + ShellQuoted(run.Directory.string()) + " || return\n__tolkar_home=$PWD\n" +
         ShellScript(run.Lines);
}

std::string WriteHandOffFile(const std::string& path, const std::string& code) {
  auto failure = [&](const std::string& what) {
    return "cannot write the hand-off file " + path + ": " + what;
  };
  // O_TRUNC is left out so that the file keeps its content until the checks below have passed.
  // They ask the open descriptor, so they hold for the very file that is written, whatever the
  // path names by then.
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return failure(SystemErrorText(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return failure("not a file of this user's");
  }
  if (::ftruncate(fd, 0) != 0) {
    // Taken before close, which may overwrite errno.
    std::string reason = SystemErrorText(errno);
    ::close(fd);
    return failure(reason);
  }
  size_t done = 0;
  // A write may take only part of the code, so each round goes on from `done`. An interrupted
  // write is repeated, and a count of 0 ends in failure, as the loop might never finish otherwise.
  while (done < code.size()) {
    ssize_t put = ::write(fd, code.data() + done, code.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      std::string reason = put < 0 ? SystemErrorText(errno) : "nothing written";
      ::close(fd);
      return failure(reason);
    }
    done += static_cast<size_t>(put);
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) return failure(SystemErrorText(errno));
  return "";
}

}  // namespace term
