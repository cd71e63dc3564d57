// Program entry: the application object first, then the program's run for the files
// beside the program file. The exit code is 0 on every path.

#include "app/FileUtils.h"
#include "ui/Application.h"
#include "ui/Program.h"

int main(int argc, char* argv[]) {
    scrivello::TApplication application(argc, argv);
    return scrivello::RunProgram(scrivello::ProgramDirectory());
}
