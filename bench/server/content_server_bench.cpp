// content_server_bench FOLDER MODE INFO_FILE: packs FOLDER's files into an
// archive in memory (the first name in sorted order is entry 0), serves it
// with the content server on loopback and writes the server info file (port
// and secret header line) for the load script; runs until SIGINT or SIGTERM.
// Script requests run in a fresh engine per request, as in the host, with
// engines made ready on idle script workers.
#include "archivewriter.h"
#include "contentarchive.h"
#include "contentserver.h"
#include "enginescriptcall.h"
#include "memoryresources.h"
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

    archive::ArchiveWriter writer(std::uint32_t(std::atoi(argv[2])));
    std::vector<std::uint8_t> data;
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        QString stored = name;
        stored.replace(u'/', u'\\');
        auto encoded = writer.addFile({stored.toStdString()}, std::span(reinterpret_cast<const std::uint8_t *>(
                                                                            bytes.constData()),
                                                                        std::size_t(bytes.size())));
        if (!encoded) {
            std::fprintf(stderr, "cannot pack %s: %s\n", qPrintable(name), encoded.error().c_str());
            return 1;
        }
        data.insert(data.end(), encoded->begin(), encoded->end());
    }
    archive::MemoryResources resources;
    resources.set("BIN", archive::ContentArchive::kDataResource, std::move(data));
    resources.set("BIN", archive::ContentArchive::kDirectoryResource, *writer.directoryResource());
    archive::ContentArchive contentArchive;
    if (!contentArchive.open(resources)) {
        std::fprintf(stderr, "cannot open the archive: %s\n", contentArchive.errorString().c_str());
        return 1;
    }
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
