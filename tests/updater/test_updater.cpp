/*
 * Tests the updater window TF_Update against a scratch program folder and a local HTTP server.
 * Each test builds an Install with an Update.txt of names to delete and renew and an update.ini
 * with the server address and public key. It routes release files and a manifest signed with
 * manifest::sign on a LocalHttpServer, builds TF_Update on the folder and the updater's own name,
 * and clicks its buttons. A ScriptedResponder is made before every window, so each message the
 * window shows is recorded for the checks. The checks cover the files left in the folder, their
 * permission bits, the paths the server was asked for, and the recorded texts.
 */
#include "platform/dialogs/dialogs.h"
#include "tests/platform/download/local_http_server.h"
#include "updater/manifest.h"
#include "updater/u_update.h"
#include "updater/update_config.h"

#include <QDirIterator>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using P = QFileDevice::Permission;
const QFileDevice::Permissions kModeMask(0x7077); // owner, group, other: no per-user duplicates
// Mode of an executable file; a manifest entry is marked executable exactly when its file has this
// mode.
const QFileDevice::Permissions kExec =
    P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup | P::ReadOther | P::ExeOther;
// Group may read, others get nothing: a renewed file must keep this narrow mode rather than a
// default one.
const QFileDevice::Permissions kPrivate = P::ReadOwner | P::WriteOwner | P::ReadGroup;
const QFileDevice::Permissions kPlain = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther;
// The updater's own file name, given to TF_Update; naming it in a list is refused like an unsafe
// name.
const QString kSelf = QStringLiteral("update");

// A program folder "prog" inside a scratch root, so that "outside the folder"
// is a place the test can look at.
struct Install {
    // Removed with everything below it when the Install goes out of scope.
    QTemporaryDir root;
    QString folder() const { return root.path() + "/prog"; }
    QString path(const QString& name) const { return folder() + '/' + name; }

    Install() { QDir().mkpath(folder()); }
    // QVERIFY inside this helper returns only from the helper, so a failed write marks the test
    // failed while the caller goes on. The mode is set after closing, so it does not depend on the
    // umask.
    void write(const QString& file, const QByteArray& bytes, QFileDevice::Permissions mode = kPlain) const {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QVERIFY(QFile::setPermissions(file, mode));
    }
    void put(const QString& name, const QByteArray& bytes, QFileDevice::Permissions mode = kPlain) const {
        write(path(name), bytes, mode);
    }
    void lists(const QString& deletes, const QString& updates) const {
        put("Update.txt",
            ("[Set]\nDeleteFileList=" + deletes + "\nUpdateFileList=" + updates + "\n").toUtf8());
    }
    // The key is written as base64; an empty key gives an empty PublicKey value, the "no key"
    // case.
    void settings(const QString& base, const QByteArray& publicKey) const {
        put("update.ini",
            ("[Update]\nBaseAddress=" + base + "\nPublicKey=" + publicKey.toBase64() + "\n").toUtf8());
    }
    // Every file below the folder, hidden ones too.
    QStringList files() const {
        QStringList out;
        QDirIterator it(folder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder()).relativeFilePath(it.next());
        // Sorted so a comparison does not depend on the order the iterator walks the tree.
        out.sort();
        return out;
    }
};

// An absent file reads as "<missing>", so QCOMPARE shows absence apart from empty contents.
QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QFileDevice::Permissions mode(const QString& file) {
    return QFile::permissions(file) & kModeMask;
}

// The size and SHA-256 come from the bytes, so an entry matches only a download with exactly those
// bytes.
manifest::Entry entry(const QString& name, const QByteArray& bytes, bool executable = false) {
    return {name, bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256), executable};
}

// The success text for n renewed files; a run that refused nothing shows only this.
QString renewedText(int n) {
    return QStringLiteral("恭喜你! 升级完成! 软件共更新 %1 个文件! :)").arg(n);
}

// A run that refused some file says so first, and what it renewed after.
const QString kRefused = QStringLiteral("升级没有完成！下列文件没有更新或删除，原有文件保持不变：\n");
// The tail added after the refusal text when at least one file was still renewed.
QString renewedAnyway(int n) {
    return QStringLiteral("\n其余文件已更新，软件共更新 %1 个文件。").arg(n);
}

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private slots:
    // Names split on every comma with no trimming and no dropping of empty names, but an empty
    // value gives no names at all.
    void splitList_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one") << "a" << QStringList{"a"};
        QTest::newRow("trailing comma") << "a,b," << QStringList{"a", "b", ""};
        QTest::newRow("two commas") << "a,,b" << QStringList{"a", "", "b"};
        QTest::newRow("not trimmed") << " a" << QStringList{" a"};
    }
    void splitList() {
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        QCOMPARE(updater::split_list(value), names);
    }

    // Section and key match in any case, other sections and comment lines are skipped, and quotes
    // and outer spaces of the value go while the space before "b" stays. A key missing from an
    // existing file gives an empty list and no message.
    void listFileIsReadWithOldIniRules() {
        Install in;
        in.put("Update.txt",
               "; comment\n[other]\nUpdateFileList=wrong\n[SET]\n updatefilelist = \"a, b,c\" \n");
        dialogs::ScriptedResponder r;
        TF_Update w(in.folder(), kSelf);
        QCOMPARE(w.updateList(), (QStringList{"a", " b", "c"}));
        QCOMPARE(w.deleteList(), QStringList());
        QCOMPARE(r.messages().size(), 0);
    }

    // Without Update.txt one message is shown per key, each with Yes alone. The bar's maximum is
    // the count of names plus one, here 0 + 1 = 1, and a run then reports zero files renewed.
    void missingListFileIsSaidOncePerKey() {
        Install in;
        dialogs::ScriptedResponder r;
        TF_Update w(in.folder(), kSelf);
        const QString text = "读配置文件" + in.folder() + "/Update.txt不存在";
        QCOMPARE(r.messageTexts(), (QStringList{text, text}));
        QCOMPARE(r.messages()[0].buttons, QList<dialogs::Button>{dialogs::Button::Yes});
        QCOMPARE(w.ProBar->maximum(), 1);
        r.clear();
        w.bbtnUpdate->click();
        QCOMPARE(r.messageTexts(), QStringList{renewedText(0)});
    }

    // A run against a local server with the release manifest in several states.
    void runRenewsOnlyGenuineFiles_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("renewed");
        const QStringList good{"kestrel", "data/report.dat", "newtool"};
        QTest::newRow("signed by the installation's key") << "good" << good;
        QTest::newRow("signed by another key") << "other key" << QStringList();
        QTest::newRow("altered after signing") << "altered" << QStringList();
        QTest::newRow("no manifest on the server") << "missing" << QStringList();
        QTest::newRow("no key in the settings") << "no key" << QStringList();
    }
    // Only a manifest signed by the installation's key renews anything, and even then only the
    // three files whose downloads match it.
    void runRenewsOnlyGenuineFiles() {
        QFETCH(QString, state);
        QFETCH(QStringList, renewed);

        // name: old bytes (empty: no old file), new bytes, old mode
        struct File {
            QString name;
            QByteArray old, fresh;
            QFileDevice::Permissions mode;
        };
        const QList<File> files{
            {"kestrel", "old kestrel", "new kestrel", kExec},
            {"data/report.dat", "old report", "new report", kPrivate},
            {"newtool", "", "new tool", kExec},
            {"tampered.dll", "old lib", "new lib", kPlain}, // the server sends other bytes of the same size
            {"unlisted.txt", "old unlisted", "new unlisted", kPlain}, // not in the manifest
            {"gone.bin", "old gone", "new gone", kPlain},             // not on the server
        };
        Install in;
        LocalHttpServer server;
        QStringList names;
        QList<manifest::Entry> entries;
        // Every name goes into the update list. Old files are made only where old bytes exist,
        // unlisted.txt gets no manifest entry, and gone.bin gets no route. "new lib" and "bad lib"
        // are both 7 bytes, so only the hash tells the tampered file apart.
        for (const File& f : files) {
            names << f.name;
            if (!f.old.isEmpty())
                in.put(f.name, f.old, f.mode);
            if (f.name != "unlisted.txt")
                entries << entry(f.name, f.fresh, f.mode == kExec);
            if (f.name != "gone.bin")
                server.route("/updata/kestrel/" + f.name,
                             f.name == "tampered.dll" ? QByteArray("bad lib") : f.fresh);
        }
        in.put("obsolete.dat", "old");
        in.put(kSelf, "the updater", kExec);
        in.lists("obsolete.dat,tampered.dll", names.join(','));
        const manifest::KeyPair keys = manifest::generate_keys();
        in.settings(server.base(), state == "no key" ? QByteArray() : keys.publicKey);

        // "other key" signs with a fresh pair while update.ini holds the first pair's public key.
        QByteArray text = manifest::sign(entries, state == "other key" ? manifest::generate_keys().secretKey
                                                                       : keys.secretKey);
        // The signed text carries hex SHA-256 values, so swapping one makes it match the served
        // "bad lib" while the signature no longer fits.
        if (state == "altered") // make the tampered file match: the signature must catch it
            text.replace(entry("", "new lib").sha256.toHex(), entry("", "bad lib").sha256.toHex());
        if (state != "missing")
            server.route("/updata/kestrel/update.manifest", text);

        dialogs::ScriptedResponder r;
        TF_Update w(in.folder(), kSelf);
        w.bbtnUpdate->click();

        // newtool had no old file, so it is expected only when renewed. tampered.dll is expected
        // with its old bytes although it is in the delete list too.
        QStringList expectedFiles{"Update.txt", "update.ini", kSelf};
        for (const File& f : files) {
            const bool renewedHere = renewed.contains(f.name);
            if (renewedHere || !f.old.isEmpty())
                expectedFiles << f.name;
            QCOMPARE(contents(in.path(f.name)),
                     renewedHere ? f.fresh : (f.old.isEmpty() ? "<missing>" : f.old));
            // A renewed file keeps its old mode; newtool gets kExec from the entry's executable
            // flag.
            if (renewedHere || !f.old.isEmpty())
                QVERIFY2(mode(in.path(f.name)) == f.mode, qPrintable(f.name));
        }
        expectedFiles.sort();
        QCOMPARE(in.files(), expectedFiles); // obsolete.dat deleted, no temporary file left behind

        // One warning, the refusal first; never a success.
        const QStringList texts = r.messageTexts();
        // Even the "good" run refuses tampered.dll, unlisted.txt and gone.bin, so exactly one
        // message, a warning, is expected.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(kRefused), qPrintable(texts[0]));
        QVERIFY(!texts[0].contains(QStringLiteral("恭喜")));
        // In the "good" case the tail reports 3 renewed files.
        QCOMPARE(texts[0].endsWith(renewedAnyway(int(renewed.size()))), !renewed.isEmpty());
        QCOMPARE(texts[0].contains(QStringLiteral("软件共更新")), !renewed.isEmpty());
        // A refused name shows up followed by a full-width parenthesis; a renewed name never does.
        for (const File& f : files)
            QCOMPARE(texts[0].contains(f.name + "（"), !renewed.contains(f.name));
    }

    void unsafeNamesAreRefusedAndNothingOutsideIsTouched_data() {
        QTest::addColumn<QString>("name");
        // An empty value stands for /etc/passwd itself.
        QTest::addColumn<QString>("outside"); // a file the name would reach, relative to the scratch root
        QTest::newRow("parent") << "../x"
                                << "x";
        QTest::newRow("root") << "/etc/passwd"
                              << "";
        QTest::newRow("climbing") << "a/../../b"
                                  << "b";
        QTest::newRow("drive and backslash") << "C:\\x"
                                             << "";
        QTest::newRow("the list file") << "Update.txt"
                                       << "prog/Update.txt";
        QTest::newRow("the updater") << kSelf << "prog/update";
        QTest::newRow("link leading out") << "out/y"
                                          << "outside/y";
    }
    void unsafeNamesAreRefusedAndNothingOutsideIsTouched() {
        QFETCH(QString, name);
        QFETCH(QString, outside);
        Install in;
        in.write(in.root.filePath("x"), "outside x");
        in.write(in.root.filePath("b"), "outside b");
        in.write(in.root.filePath("outside/y"), "outside y");
        // prog/out links to root/outside, so "out/y" looks like a name inside the folder but
        // reaches root/outside/y.
        QVERIFY(QFile::link(in.root.filePath("outside"), in.path("out")));
        in.put(kSelf, "the updater", kExec);
        // The same name sits in both lists, which is why it is refused twice below.
        in.lists(name, name);
        // A manifest that would bless the name, so only the name check stands in the way.
        LocalHttpServer server;
        const manifest::KeyPair keys = manifest::generate_keys();
        in.settings(server.base(), keys.publicKey);
        // The manifest is signed with the installation's own key and fits "evil", so the signature
        // check would pass.
        server.route("/updata/kestrel/update.manifest",
                     manifest::sign({entry(name, "evil")}, keys.secretKey));
        server.route("/updata/kestrel/" + name, "evil");

        const QString reached = outside.isEmpty() ? "/etc/passwd" : in.root.filePath(outside);
        const QByteArray before = contents(reached);
        dialogs::ScriptedResponder r;
        TF_Update w(in.folder(), kSelf);
        w.bbtnUpdate->click();

        QCOMPARE(contents(reached), before);
        // No request at all, not even for the manifest: when every name is refused, nothing is
        // downloaded.
        QCOMPARE(server.requested(), QStringList());
        const QStringList texts = r.messageTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts[0].startsWith(kRefused));
        QCOMPARE(texts[0].count(name + "（"), 2); // refused in both lists
        // Only the three files the test wrote remain in the folder.
        QCOMPARE(in.files(), (QStringList{"Update.txt", "update", "update.ini"}));
    }

    void progressEndsAtItsMaximumOnEveryRun_data() {
        QTest::addColumn<QString>("updates");
        QTest::newRow("three names") << "a,b,c";
        // "a,b," splits into three names, one of them empty, so both rows give a maximum of 3 + 1
        // = 4.
        QTest::newRow("two and a trailing comma") << "a,b,";
    }
    void progressEndsAtItsMaximumOnEveryRun() {
        QFETCH(QString, updates);
        Install in;
        LocalHttpServer server;
        in.lists("", updates);
        in.settings(server.base(), manifest::generate_keys().publicKey);
        dialogs::ScriptedResponder r;
        TF_Update w(in.folder(), kSelf);
        QCOMPARE(w.ProBar->maximum(), 4);
        QCOMPARE(w.ProBar->value(), 0);
        // Two runs on one window: the bar must reach its maximum on the second run too, and each
        // run adds one message.
        for (int run = 1; run <= 2; ++run) {
            w.bbtnUpdate->click();
            QCOMPARE(w.ProBar->value(), 4);
            // No manifest on the server: every name is refused, each run.
            const QStringList texts = r.messageTexts();
            QCOMPARE(texts.size(), run);
            QVERIFY(texts.last().startsWith(kRefused));
        }
    }

    void runSoftStartsKestrelOnlyWhenThere() {
        Install in;
        in.lists("", "");
        dialogs::ScriptedResponder r;
        TF_Update w(in.folder(), kSelf);
        w.show();
        // With no kestrel file, a click neither hides the window nor shows a message.
        w.bbtnRunSoft->click();
        QVERIFY(w.isVisible());
        QCOMPARE(r.messages().size(), 0);

        // The started program leaves a mark, so the test sees it really ran.
        in.put("kestrel", "#!/bin/sh\ntouch \"$0.started\"\n", kExec);
        w.bbtnRunSoft->click();
        // The program starts on its own, so the mark is polled for up to 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(in.path("kestrel.started")), 5000);
        QVERIFY(!w.isVisible());
    }

    // The signing tool must live outside the program folder. Its keygen writes a key file only the
    // owner can read and write, and prints the PublicKey= line used unchanged in update.ini. Its
    // sign writes update.manifest into the release folder.
    void signingToolSignsAReleaseTheUpdaterAccepts() {
        const QString tool = QStringLiteral(UPDATE_SIGN_TOOL);
        QVERIFY2(QFileInfo(tool).absolutePath() != QCoreApplication::applicationDirPath(),
                 "the signing tool is not shipped in the program folder");
        Install in;
        const QString release = in.root.filePath("release");
        in.write(release + "/kestrel", "new kestrel", kExec);
        in.write(release + "/data/report.dat", "new report");

        QProcess p;
        p.start(tool, {"keygen", in.root.filePath("release.key")});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray line = p.readAllStandardOutput().trimmed();
        QVERIFY(line.startsWith("PublicKey="));
        QCOMPARE(mode(in.root.filePath("release.key")),
                 QFileDevice::Permissions(P::ReadOwner | P::WriteOwner));
        p.start(tool, {"sign", in.root.filePath("release.key"), release});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);

        LocalHttpServer server;
        for (const QString name : {"kestrel", "data/report.dat", "update.manifest"})
            server.route("/updata/kestrel/" + name, contents(release + '/' + name));
        in.put("kestrel", "old kestrel", kExec);
        in.lists("", "kestrel,data/report.dat");
        // BaseAddress here ends in "/", unlike in settings(), and two renewed files are still
        // expected.
        in.put("update.ini", "[Update]\nBaseAddress=" + server.base().toUtf8() + "/\n" + line + "\n");
        dialogs::ScriptedResponder r;
        TF_Update w(in.folder(), kSelf);
        w.bbtnUpdate->click();
        QCOMPARE(r.messageTexts(), QStringList{renewedText(2)});
        QCOMPARE(contents(in.path("kestrel")), QByteArray("new kestrel"));
        QCOMPARE(contents(in.path("data/report.dat")), QByteArray("new report"));
    }
};

QTEST_MAIN(TestUpdater)
#include "test_updater.moc"
