// content_server_bench FOLDER MODE INFO_FILE: packs FOLDER's files into an
// archive in memory (the first name in sorted order is entry 0), serves it
// with the content server on loopback and writes the server info file (port
// and secret header line) for the load script; runs until SIGINT or SIGTERM.
// Script requests run in a fresh engine per request, as in the host, with
// engines made ready on idle script workers.
#include "contentserver.h"
#include "enginescriptcall.h"
#include "memoryarchive.h"
#include "vbscriptengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <pthread.h>

using namespace lmf;

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: content_server_bench FOLDER MODE INFO_FILE\n");
        return 2;
    }
    // Signals are taken by sigwait below, not by whichever thread they hit.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    vbscript::registerVBScriptEngine();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QStringList names;
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << folder.relativeFilePath(it.next());
    names.sort();

    std::vector<std::pair<std::string, std::string>> files;
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        QString stored = name;
        stored.replace(u'/', u'\\');
        files.emplace_back(stored.toStdString(), bytes.toStdString());
    }
    const auto packed = bench::packInMemory(std::uint32_t(std::atoi(argv[2])), files);
    if (!packed)
        return 1;
    const archive::ContentArchive &contentArchive = packed->archive;
    auto scripts = std::make_shared<const server::EngineScripts>(contentArchive, nullptr);
    server::ContentServer::Options options;
    options.scriptWorkerIdle = [scripts] { scripts->prepare(); };
    server::ContentServer server(contentArchive, server::engineScriptCall(scripts), options);
    if (!server.start()) {
        std::fprintf(stderr, "cannot start: %s\n", server.errorString().c_str());
        return 1;
    }
    std::string error;
    if (!server.writeServerInfo(argv[3], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "serving %lld files on 127.0.0.1:%u\n", static_cast<long long>(names.size()),
                 unsigned(server.serverPort()));
    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "cache: %zu entries, %zu bytes\n", server.cache().count(), server.cache().bytes());
    server.stop();
    return 0;
}
