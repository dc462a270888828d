#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

// What a run of the real qx7150-measure gave.
struct CommandResult {
  int exitCode = -1;  // -1: it did not exit normally (a crash)
  std::string out;
  std::string err;

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
};

inline std::string shellQuoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs `program` with `args`, its standard output and error caught in files of `folder`.
inline CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                                const TempFolder& folder) {
  std::string command = shellQuoted(program);
  for (const auto& arg : args) command += " " + shellQuoted(arg);
  const std::string outPath = folder.file("stdout.txt");
  const std::string errPath = folder.file("stderr.txt");
  command += " </dev/null >" + shellQuoted(outPath) + " 2>" + shellQuoted(errPath);
  const int status = std::system(command.c_str());
  CommandResult result;
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = readFileBytes(outPath);
  result.err = readFileBytes(errPath);
  return result;
}

// Runs the qx7150-measure of this build.
inline CommandResult runMeasure(const std::vector<std::string>& args, const TempFolder& folder) {
  return runProgram(QX7150_MEASURE, args, folder);
}

// The fields of a reading line: frequency, level, time.
inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(", ", start)) != std::string::npos;) {
    result.push_back(line.substr(start, comma - start));
    start = comma + 2;
  }
  result.push_back(line.substr(start));
  return result;
}
