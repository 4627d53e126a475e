#include "serverrequestinterceptor.h"

#include <gtest/gtest.h>

using lmf::server::ServerRequestInterceptor;

TEST(ServerRequestInterceptor, SecretOnlyForTheServerFromTheHostOrItsOwnPages)
{
    const ServerRequestInterceptor interceptor(4242, "X-Corvalin-Secret", "abc");
    struct Row
    {
        const char *url;
        const char *initiator;
        bool adds;
    };
    // An empty initiator stands for the host itself. The text "null" parses to a URL that is not
    // empty, so it must not be taken for the host. A different port, scheme or host name is enough
    // to withhold the secret.
    const Row rows[] = {
        {"http://127.0.0.1:4242/resource/", "", true},
        {"http://127.0.0.1:4242/resource/images/a.gif", "http://127.0.0.1:4242", true},
        {"http://127.0.0.1:4242/script/calc.js?sum&1", "http://127.0.0.1:4242", true},
        {"http://127.0.0.1:4242/resource/", "https://attacker.example", false},
        {"http://127.0.0.1:4242/resource/", "http://127.0.0.1:4243", false},
        {"http://127.0.0.1:4242/resource/", "null", false},
        {"http://127.0.0.1:4243/resource/", "", false},
        {"http://localhost:4242/resource/", "", false},
        {"https://127.0.0.1:4242/resource/", "", false},
        {"https://attacker.example/", "http://127.0.0.1:4242", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(interceptor.addsSecret(QUrl(QString::fromLatin1(row.url)), QUrl(QString::fromLatin1(row.initiator))),
                  row.adds)
            << row.url << " from " << row.initiator;
}
