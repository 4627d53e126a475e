#pragma once

#include <QByteArray>

namespace lmf::host {

// The parts of a private-scheme address:
//   kzap://application.svr/resource/[name]
//   kzap://application.svr/script/name?function[&argument]
// Each part is trimmed; nothing is decoded.
struct KzapAddress
{
    QByteArray host;
    QByteArray kind;
    QByteArray name;
    QByteArray query;
};

// Splits an address the way the handler reads it: from its first ":" skip
// every "/", ":" and "\", then host and kind each end at the next "/" or "\",
// the name at the first "?", and the query is the rest.
KzapAddress parseKzapAddress(const QByteArray &url);

// A script call's function and argument.
struct ScriptQuery
{
    QByteArray function; // trimmed
    QByteArray argument;
};

// Splits a query at its first "&": when it stands at position 1 or later the
// function is the text before it and the argument the text after it;
// otherwise the function is the whole query and the argument is empty.
ScriptQuery splitScriptQuery(const QByteArray &query);

} // namespace lmf::host
