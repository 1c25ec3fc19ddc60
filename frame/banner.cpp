// The banner table. The usage lines of the two dumpers name korbex: that is how the
// banners have always read, and scripts that compare them rely on it.
#include "banner.hpp"

#include <iterator>
#include <string>

#include "console.hpp"

#if !defined(TOOLS_MAKER_URL) || !defined(TOOLS_VERSION)
#error "TOOLS_MAKER_URL and TOOLS_VERSION must be defined by the build"
#endif

namespace frame {
namespace {

// Holds the fixed texts and option bits of each program and prints its banner, help and version to
// standard output. A Tool value is used directly as an index into banners, and every public
// function goes through that lookup. Help starts with the banner, adds the summary, then picks
// lines from option_texts by testing the row's option bits, so the table rows, the bit positions
// and the texts have to stay in step.
struct Banner {
    const char* name;
    // Ends in "-" because print_banner joins the maker's URL and a closing "-" straight onto it.
    const char* title;
    const char* usage;
    // Ends with its own newline; print_help adds just one more, which makes the blank line before
    // "Options:".
    const char* summary;  // for --help
    unsigned options;     // Option flags
};

// Rows stand in the order of the Tool enumerators. A row inserted in the middle without the same
// change there would give the later tools each other's names and options.
constexpr Banner banners[] = {
    {"korbex", "Quorvane Dat Extractor by Ketterl v0.9 -", "korbex file.dat",
     "Unpacks the archive into the folder named after it, beside it: a folder \"Table <id>\"\n"
     "per table, holding that table's files. One line per file.\n",
     option_list},
    {"bindump", "Quorvane Bin Dumper by Ketterl v0.9 -", "korbex file.bin",
     "Writes the strings of the .bin script into the text dump <name>.txt beside it.\n",
     option_table | option_encoding | option_with_original},
    {"ctddump", "Quorvane Ctd Dumper by Ketterl v0.9 -", "korbex file.ctd",
     "Writes the strings of the .ctd file into the text dump <name>.txt beside it.\n",
     option_table | option_encoding | option_with_original},
    {"vimlorn", "Quorvane Hidden Files Extractor by Ketterl v0.9 -", "vimlorn file.iso",
     "Copies the 144 hidden files listed in the disc image into the folder ISO of the\n"
     "working directory. One line per file.\n",
     option_list},
    {"korpack", "Quorvane Dat Packer by Ketterl v0.9 -", "korpack file.dat [out.dat]",
     "Rebuilds the archive with the files changed in the folder korbex made beside it, and\n"
     "writes <name>.new.dat beside it (or out.dat). One line per changed file, then a\n"
     "summary.\n",
     option_output | option_check},
    {"bininsert", "Quorvane Bin Inserter by Ketterl v0.9 -", "bininsert file.bin [out.bin]",
     "Puts the strings of the edited text dump <name>.txt back into the .bin script, and\n"
     "writes <name>.new.bin beside it (or out.bin). One line per changed string, then a\n"
     "summary.\n",
     option_output | option_check | option_table | option_encoding | option_widths},
    {"ctdinsert", "Quorvane Ctd Inserter by Ketterl v0.9 -", "ctdinsert file.ctd [out.ctd]",
     "Puts the strings of the edited text dump <name>.txt back into the .ctd file, and\n"
     "writes <name>.new.ctd beside it (or out.ctd). One line per changed string, then a\n"
     "summary.\n",
     option_output | option_check | option_table | option_encoding | option_widths},
    {"vimpack", "Quorvane Hidden Files Packer by Ketterl v0.9 -", "vimpack file.iso [out.iso]",
     "Puts the files changed in the folder ISO that vimlorn made (in the working directory,\n"
     "or else beside the image) back into the disc image, and writes <name>.new.iso beside\n"
     "it (or out.iso). No other sector moves. A line naming the folder read, one line per\n"
     "changed file, then a summary.\n",
     option_output | option_foreign_folder},
};

// The row index is the bit position of the option's flag: row 3, --table, is printed when the
// tool's options contain 1u << 3, which is 8. One row may describe several options, as --widths
// does, and its continuation lines carry their own indentation of 16 spaces.
constexpr const char* option_texts[][2] = {
    {nullptr, nullptr},  // option_output is in the usage line
    {"--list", "write one line per entry (tab-separated columns) and nothing else"},
    {"--check", "report what the run would do, and write nothing"},
    {"--table FILE",
     "show and read the strings' bytes through the character table FILE;\n"
     "                --table-encoding NAME reads FILE saved in code page NAME (shift_jis)"},
    {"--foreign-folder", "take a folder that matches nothing in the image (a total conversion)"},
    {"--encoding NAME", "read the strings as text in the code page NAME (shift_jis, latin1, ...)"},
    {"--widths FILE",
     "measure the lines of changed strings through the font width table FILE,\n"
     "                lines HEX=N and default=N, N in pixels (41=6, 8140=12, default=8)\n"
     "  --line-width N report each changed string with a line wider than N (pixels with\n"
     "                --widths, else characters): exit status 1, the output still written\n"
     "  --lines N     the same for a box of more than N lines (the table's end tokens end\n"
     "                a box)\n"
     "  --wrap        break changed strings again at spaces (between characters in a text\n"
     "                with no spaces) to fit --line-width"},
    {"--with-original", "write each string's original above it, as lines starting \"//\""},
};

// Printed for every tool, since no option bit governs these switches or the exit statuses.
constexpr const char* help_tail =
    "  --help, -h    this text; --version: the version\n"
    "  --            before a file whose name starts with \"-\"\n"
    "Exit status: 0 everything was written; 1 the run finished, but something could not be\n"
    "written or read; 2 nothing could be done.\n";

// The cast has no range check, so each Tool value needs a row in banners.
const Banner& banner(Tool tool) { return banners[static_cast<int>(tool)]; }

}  // namespace

const char* tool_name(Tool tool) { return banner(tool).name; }

unsigned tool_options(Tool tool) { return banner(tool).options; }

void print_banner(Tool tool) {
    // The first operand is made a std::string so that + joins text; two plain character pointers
    // cannot be added.
    print(stdout, std::string(banner(tool).title) + TOOLS_MAKER_URL + "-\n\n" + banner(tool).usage + "\n\n");
}

void print_help(Tool tool) {
    print_banner(tool);
    std::string text = std::string(banner(tool).summary) + "\nOptions:\n";
    // Starts at 1 because row 0 holds null pointers, from which no std::string may be built.
    for (unsigned bit = 1; bit < std::size(option_texts); ++bit) {
        if (!(banner(tool).options & (1u << bit))) continue;
        const std::string name = option_texts[bit][0];
        // Pads the name to 14 characters, so that with the two leading spaces the text starts
        // after 16, in line with the continuation lines: "--check" has 7 characters and gets 7
        // spaces. A name of 14 or more, such as "--foreign-folder", gets a single space; the size
        // test also keeps the unsigned subtraction from wrapping round.
        text += "  " + name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') + option_texts[bit][1] + "\n";
    }
    print(stdout, text + help_tail);
}

// The version comes from the build, while the "v0.9" in the titles is fixed text that does not
// follow it.
void print_version(Tool tool) { print(stdout, std::string(banner(tool).name) + " " + TOOLS_VERSION + "\n"); }

}  // namespace frame
