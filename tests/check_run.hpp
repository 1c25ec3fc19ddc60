// A tool's --check against its run: the check reports exactly what the run then does and
// ends with the run's status, and changes nothing in its folder, not even for a moment.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "process.hpp"

namespace support {

inline const std::string nothing_written = "nothing written (--check)\n";

// Runs `program` on `arguments` with --check in `folder`, then without it; expects the
// check's report to be the run's with the one last line added, and the folder as it was
// after the check. Returns the run.
inline Run check_then_run(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& folder) {
    const std::map<std::string, std::string> before = read_tree(folder);
    std::vector<std::string> checked = {"--check"};
    checked.insert(checked.end(), arguments.begin(), arguments.end());
    const Run check = run_program(program, checked, {folder});
    EXPECT_TRUE(same_tree(read_tree(folder), before));
    const Run run = run_program(program, arguments, {folder});
    EXPECT_EQ(check.status, run.status);
    EXPECT_EQ(check.out, run.out + nothing_written);
    EXPECT_EQ(check.err, run.err);
    return run;
}

}  // namespace support
