#include "paths.h"
#include "runtool.h"
#include "tempfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using testsupport::runDiag;
using testsupport::writeFile;

namespace {

// Every entry of a zip by name, unpacked by another reader (Python's), which checks every entry's CRC; empty when it
// cannot be read.
QMap<QString, QByteArray> unpack(const QString& zip)
{
    const QString folder = zip + u".unpacked"_s;
    QMap<QString, QByteArray> entries;
    if (testsupport::runTool(u"python3"_s, { u"-m"_s, u"zipfile"_s, u"-e"_s, zip, folder }).exitCode != 0)
        return entries;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        entries.insert(QDir(folder).relativeFilePath(path), testsupport::readFile(path));
    }
    return entries;
}

QByteArray base64(const char* text)
{
    return QByteArray(text).toBase64();
}

const QByteArray acmeCredentials = "credentials:\n"
                                   "  acme.oxmerel.cloud:\n"
                                   "    identity: ada@example.com\n"
                                   "    password: "
    + base64("Pw-acme-7781!") + "\n    robots: [rb-invoices]\n";

} // namespace

// The diagnostics program on homes built for it: what a bundle holds and leaves out, and the status of a stopped
// program.
class TestDiag final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir home = QDir::home();
        QVERIFY(home.removeRecursively() && home.mkpath(u"."_s));
    }

    void bundleHoldsNoSecretAndNamesWhatItLeavesOut_data()
    {
        QTest::addColumn<bool>("hideIdentities");
        QTest::newRow("identities kept") << false;
        QTest::newRow("identities hidden") << true;
    }

    void bundleHoldsNoSecretAndNamesWhatItLeavesOut()
    {
        QFETCH(bool, hideIdentities);
        QVERIFY(writeFile(credentialsYamlPath(),
            acmeCredentials
                + "    vaults: {v1: Vault-sec-4411, v2: \"Vault sec two 9090\"}\n"
                  "    refresh_token: Rt-opaque-5150\n"
                  "  globex.oxmerel.cloud: {identity: bob@globex.test, password: "
                + base64("Globex-pass-3322") + ", robots: []}\n"));
        QVERIFY(writeFile(credentialsJsonPath(),
            R"({"workspace": "legacy.oxmerel.cloud", "identity": "old@example.com", "password": ")"
                + base64("Legacy-pw-6060") + R"(", "robot": "r0", "vaults": {"lv": "Legacy-vault-8080"}})"));
        QVERIFY(writeFile(settingsFilePath(), "[General]\nx=10\nproxy_password=Ini-secret-2468\n"));
        QVERIFY(writeFile(logsRoot() + u"/Acme Demo/Invoices/today.log"_s,
            "12:00 Authorization: Bearer Tok-bearer-1357.abc\n"
            "12:01 retrying with password=Log-pw-9753 now\n"
            "12:02 {\"apiKey\": \"Api key 8642 spaced\", \"token\": \"Tok-plain-1111\"}\n"
            "12:03 session eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJlLXNlY3JldA\n"
            "12:04 proxy https://user:Url-pw-2222@proxy.local/ for ada@example.com\n"
            "12:05 echoed Pw-acme-7781! and Vault sec two 9090 and Legacy-vault-8080\n"));
        QVERIFY(writeFile(QDir::homePath() + u"/.config/autostart/oxmerel.desktop"_s, "Exec=tray password=Ex-9\n"));
        QVERIFY(writeFile(robotLocksDir() + u"/rb-reports.lock"_s, {}));
        // What cannot go in whole (a pipe, a link to a folder) or takes more than one buffer.
        const QString logs = logsRoot() + u"/Acme Demo"_s;
        QVERIFY(writeFile(logs + u"/big.log"_s, QByteArray(300, 'b').append('\n').repeated(1000)));
        QCOMPARE(::mkfifo(QFile::encodeName(logs + u"/pipe"_s).constData(), 0600), 0);
        QVERIFY(QFile::link(logs, logsRoot() + u"/linked"_s));

        QStringList secrets { u"Pw-acme-7781!"_s, u"Vault-sec-4411"_s, u"Vault sec two 9090"_s, u"Rt-opaque-5150"_s,
            u"Globex-pass-3322"_s, u"Legacy-pw-6060"_s, u"Legacy-vault-8080"_s, u"Ini-secret-2468"_s,
            u"Tok-bearer-1357"_s, u"Log-pw-9753"_s, u"8642"_s, u"Tok-plain-1111"_s, u"c2lnbmF0dXJl"_s, u"Url-pw-2222"_s,
            u"Ex-9"_s };
        secrets += { QString::fromLatin1(base64("Pw-acme-7781!")), QString::fromLatin1(base64("Legacy-pw-6060")) };
        const QStringList identities { u"acme.oxmerel.cloud"_s, u"ada@example.com"_s, u"globex.oxmerel.cloud"_s,
            u"bob@globex.test"_s, u"legacy.oxmerel.cloud"_s, u"old@example.com"_s };
        if (hideIdentities)
            secrets += identities;

        QStringList arguments { u"bundle"_s };
        if (hideIdentities)
            arguments << u"--hide-identities"_s;
        const auto dryRun = runDiag(arguments + QStringList { u"--dry-run"_s });
        QCOMPARE(dryRun.exitCode, 0);
        for (const char* expected : { "logs/Acme Demo/pipe: not a regular file", "logs/Acme Demo/big.log  301000 bytes",
                 "logs/linked: a link to a folder, not followed", "tray/robots/rb-reports.lock  0 bytes" })
            QVERIFY2(dryRun.out.contains(expected), expected);
        QDirIterator zips(QDir::homePath(), { u"*.zip"_s }, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!zips.hasNext(), "a dry run wrote a bundle");

        const QString zip = QDir::homePath() + u"/bundle.zip"_s;
        const auto result = runDiag(arguments + QStringList { u"-o"_s, zip });
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QMap<QString, QByteArray> entries = unpack(zip);
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            for (const QString& secret : std::as_const(secrets))
                QVERIFY2(!entry->contains(secret.toUtf8()), qPrintable(entry.key() + u" holds "_s + secret));
        }
        // The structure and what is no secret stay.
        const QByteArray credentials = entries.value(u"credentials.yaml"_s);
        QVERIFY(credentials.contains("rb-invoices") && credentials.contains("vaults"));
        QCOMPARE(credentials.contains("ada@example.com"), !hideIdentities);
        QVERIFY(entries.value(u"logs/Acme Demo/Invoices/today.log"_s).contains("12:05 echoed"));
        QVERIFY(entries.value(u"MANIFEST.txt"_s).contains("authorization header ×1 (line 1)"));
        QCOMPARE(entries.value(u"logs/Acme Demo/big.log"_s).size(), 301000);
    }

    void commandsOfAStoppedProgram_data()
    {
        // A null credentials file: an empty home.
        QTest::addColumn<QByteArray>("credentials");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text") << acmeCredentials << QStringList { u"status"_s } << 3
                              << QStringList { u"Oxmerel Connect is not running."_s,
                                     u"acme.oxmerel.cloud (ada@example.com), remembered robots: rb-invoices"_s,
                                     u"Locked robots: rb-reports"_s };
        QTest::newRow("json") << acmeCredentials << QStringList { u"status"_s, u"--json"_s } << 3
                              << QStringList { u"\"running\": false"_s, u"\"rb-reports\""_s };
        QTest::newRow("malformed credentials") << QByteArray("credentials: {a: [") << QStringList { u"status"_s } << 2
                                               << QStringList { u"oxmerel-connect-diag: "_s };
        const QList<QStringList> badUsages
            = { {}, { u"frobnicate"_s }, { u"status"_s, u"--days"_s, u"3"_s }, { u"bundle"_s, u"--days"_s, u"x"_s } };
        for (const QStringList& usage : badUsages)
            QTest::newRow(qPrintable(u"bad usage: "_s + usage.join(' '_L1)))
                << acmeCredentials << usage << 2 << QStringList { u"Try 'oxmerel-connect-diag --help'."_s };
        for (const auto& [option, text] :
            { std::pair(u"--help"_s, u"status [--json]"_s), std::pair(u"--version"_s, u"v25.4.2"_s) })
            QTest::newRow(qPrintable(option)) << acmeCredentials << QStringList { option } << 0 << QStringList { text };
        // Without a desktop folder the bundle goes to the home folder.
        QTest::newRow("default bundle") << QByteArray() << QStringList { u"bundle"_s } << 0
                                        << QStringList { QDir::homePath() + u"/oxmerel-connect-diag-"_s };
        QTest::newRow("unwritable bundle")
            << QByteArray() << QStringList { u"bundle"_s, u"-o"_s, u"/no/such/b.zip"_s } << 1
            << QStringList { u"oxmerel-connect-diag: cannot write /no/such/b.zip: "_s };
    }

    void commandsOfAStoppedProgram()
    {
        QFETCH(QByteArray, credentials);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, expected);
        if (!credentials.isNull()) {
            QVERIFY(writeFile(credentialsYamlPath(), credentials));
            QVERIFY(writeFile(robotLocksDir() + u"/rb-reports.lock"_s, {}));
        }
        const auto result = runDiag(arguments);
        QCOMPARE(result.exitCode, exitCode);
        for (const QString& text : std::as_const(expected))
            QVERIFY2(QByteArray(result.out + result.err).contains(text.toUtf8()), qPrintable(text));
        QVERIFY(!result.out.contains(base64("Pw-acme-7781!")));
    }
};

QTEST_GUILESS_MAIN(TestDiag)
#include "test_diag.moc"
