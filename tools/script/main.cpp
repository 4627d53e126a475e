#include "scriptrunner.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv)
{
    // Arguments are UTF-8 whatever the locale says.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    QCoreApplication app(argc, argv); // the JScript engine needs it
    return lmf::scriptrunner::runTool(args, std::cout, std::cerr);
}
