// Extraction of a .dat archive into a folder per table.
#pragma once

#include <cstdio>
#include <string>

#include "diagnostics.hpp"
#include "input.hpp"
#include "output.hpp"
#include "request.hpp"

namespace archive {

// Writes every file of every table into `root`/"Table <id>"/<name>, printing one line
// "Table <id>\<name>  [<number>\<count>]" per file to `progress`. `input_name` names the
// input in messages. With more than one worker, files are written by that many threads,
// with everything shown as a serial run shows it.
void extract_archive(const frame::Input& input, const std::string& input_name, frame::OutputFolder& root,
                     std::FILE* progress, frame::Diagnostics& diagnostics, unsigned workers = 1);

// The whole of korbex on one input path: returns the exit status.
int run_korbex(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics);

}  // namespace archive
