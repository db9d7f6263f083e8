// Decompiles a "us" folder into its normalised raw description (the record
// fields of every file, zero fields left out), for review and diffs.
//   cardio_tables_decompile US_DIR [OUTPUT.json]
#include <fstream>
#include <iostream>

#include "tables/table_format.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: " << argv[0] << " US_DIR [OUTPUT.json]\n";
        return 2;
    }
    try {
        const std::string text = ecg::table_format::ReadTableFolder(argv[1]).dump(1, ' ', false) + "\n";
        if (argc == 3) {
            std::ofstream out(argv[2], std::ios::trunc);
            out << text;
        } else {
            std::cout << text;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
