/*
 * Passes the arguments after the program name to run() and exits with its result.
 */
#include "regsvr.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return lmf::regsvr::run(args, std::cout, std::cerr);
}
