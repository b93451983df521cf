// Writes a large Oblivion.esm-shaped master: generate_master PATH [MEGABYTES] (default 256).
#include "MasterGenerator.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: generate_master PATH [MEGABYTES]\n";
        return 2;
    }
    // The size is in binary megabytes: the shift by 20 turns the default 256 into 268435456 bytes.
    // std::stoull throws when the argument does not start with a number.
    const std::uint64_t megabytes = argc > 2 ? std::stoull(argv[2]) : 256;
    const GeneratedMaster made = WriteLargeMaster(argv[1], megabytes << 20);
    std::cout << made.Bytes << " bytes, " << made.Records << " records, " << made.Groups << " groups\n";
    return 0;
}
