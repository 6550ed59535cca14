// Writes the command tail that the program reads from its own command line, as it is, to standard output.
#include <windows.h>

#include <string>

#include "main/command_line.h"

int main(int argc, char** argv) {
    const std::string tail = kestrel::main_sequence::system_command_tail(argc, argv);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), tail.data(), static_cast<DWORD>(tail.size()), &written,
              nullptr);
}
