// The reads a comparison of files against an image cannot avoid, as a peer for vimpack on
// file systems where copying the image costs almost nothing: it reads the ranges a list
// names out of one file and keeps none of it. Usage: read_peer INPUT LIST, where each line
// of LIST starts "OFFSET LENGTH" (the copy peer's list reads as well).
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_peer INPUT LIST\n");
        return 2;
    }
    const int input = ::open(argv[1], O_RDONLY);
    std::ifstream list(argv[2]);
    if (input < 0 || !list) {
        std::fprintf(stderr, "read_peer: cannot open the input or the list\n");
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    std::uint64_t offset = 0, length = 0;
    std::string rest;
    while (list >> offset >> length && std::getline(list, rest)) {
        while (length > 0) {
            const std::size_t want = length < buffer.size() ? static_cast<std::size_t>(length) : buffer.size();
            const ssize_t got = ::pread(input, buffer.data(), want, static_cast<off_t>(offset));
            if (got <= 0) {
                std::fprintf(stderr, "read_peer: cannot read at %ju\n", static_cast<std::uintmax_t>(offset));
                return 1;
            }
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::uint64_t>(got);
        }
    }
    return 0;
}
