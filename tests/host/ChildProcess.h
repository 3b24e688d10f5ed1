#pragma once

#include "ProcessResult.h"

#include <functional>
#include <string>
#include <vector>

// Runs a program to its end with the given standard input, collecting standard output (from a
// pipe or from a file) and standard error. The child gets no core file.
class ChildProcess {
public:
    // inArguments[0] is the program's path.
    explicit ChildProcess(std::vector<std::string> inArguments);

    // Written to the child's standard input, which is then closed. Empty by default.
    ChildProcess& Input(std::string inInput);
    // Sets the variable inName to inValue in the child's environment, beside the parent's.
    ChildProcess& Environment(std::string inName, std::string inValue);
    // Sends standard output to a new file at inPath instead of a pipe; Run reads it back.
    ChildProcess& OutputToFile(std::string inPath);

    // Runs inSetup in the child once its standard streams are in place, just before the
    // program starts: to close or replace a descriptor, set a variable, change a signal.
    ChildProcess& Setup(std::function<void()> inSetup);

    // Runs the program and waits for it; fails the current test on a timeout.
    ProcessResult Run();

private:
    void StartChild(int inInput, int inOutput, int inError);
    void Exchange(int inInput, int inOutput, int inError, ProcessResult& outResult);

    std::vector<std::string> arguments;
    std::vector<std::string> environment; // "NAME=value"
    std::string input;
    std::string outputFile;
    std::function<void()> setup;
    int pid = -1;
};
