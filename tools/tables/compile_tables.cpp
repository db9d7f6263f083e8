// Compiles a decision-table source folder into the twenty files of a "us"
// folder and their manifest ("manifest.txt": each file's size and SHA-256),
// the folder with mode 0755 and the files with 0644 whatever the umask.
//   cardio_tables_compile SOURCE_DIR OUTPUT_DIR [MAP.json]
// Prints the warnings; exits with 1 and the list of errors when the source
// does not compile (the output folder is then left as it was).
#include <fstream>
#include <iostream>

#include "tables/table_compiler.h"
#include "tables/table_format.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: " << argv[0] << " SOURCE_DIR OUTPUT_DIR [MAP.json]\n";
        return 2;
    }
    try {
        const auto source = ecg::table_compiler::ReadSourceFolder(argv[1]);
        const auto set = ecg::table_compiler::Compile(source);
        for (const auto& w : set.warnings) std::cerr << "warning: " << w << "\n";
        ecg::table_format::WriteTableFiles(argv[2], set.description);
        ecg::table_format::WriteManifest(argv[2]);
        if (argc == 4) {
            std::ofstream map(argv[3], std::ios::trunc);
            map << set.map.dump(2, ' ', false) << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
