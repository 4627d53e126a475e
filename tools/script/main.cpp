#include "scriptrunner.h"

#include <QCoreApplication>
#include <QThread>

#include <iostream>

int main(int argc, char **argv)
{
    // Arguments are UTF-8 whatever the locale says.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    QCoreApplication app(argc, argv); // the JScript engine needs it
    // The script runs on a thread whose stack is large enough for the
    // engines' own depth limits, whatever stack the shell gave this one.
    int code = lmf::scriptrunner::ExitUsage;
    QThread *runner = QThread::create([&] { code = lmf::scriptrunner::runTool(args, std::cout, std::cerr); });
    runner->setStackSize(lmf::scriptrunner::kScriptStackBytes);
    runner->start();
    runner->wait();
    delete runner;
    return code;
}
