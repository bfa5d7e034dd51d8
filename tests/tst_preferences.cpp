/*
 * Checks how the preferences file is read and written, byte for byte. Each test gets a fresh
 * temporary folder, puts a file there or leaves it missing, reads the settings, writes them back
 * and compares the result. A table of files covers defaults, rounding, odd spelling and foreign
 * lines. The remaining tests cover changed values, writes that fail and the default path.
 */
#include "settings/Preferences.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using tolvane::Settings;

namespace {

// The last argument defaults to on, as the setting itself does, so only rows about recent talk
// need to name it.
Settings settings(qint32 local, qint32 remote, qint16 max, bool showEarlier = true)
{
    Settings s;
    s.lFirstLocalPort = local;
    s.lFirstRemotePort = remote;
    s.iMaxConnections = max;
    s.bShowEarlier = showEarlier;
    return s;
}

// What a write produces when there is nothing to keep: the section line and the four keys in their
// fixed order, each with its default.
const QByteArray kFreshFile = "[Brisolo]\nFirst Local Port=600\nFirst Remote Port=700\nMaximum Connections=8\n"
                              "Show Earlier Lines=1\n";

} // namespace

// Found by QCOMPARE through argument-dependent lookup.
namespace tolvane {
char* toString(const Settings& s)
{
    // QCOMPARE frees the text with delete[], so it has to come from qstrdup and not from a
    // temporary. Default settings print as "600, 700, 8, on".
    return qstrdup(QByteArray::number(s.lFirstLocalPort) + ", " + QByteArray::number(s.lFirstRemotePort)
                   + ", " + QByteArray::number(s.iMaxConnections) + (s.bShowEarlier ? ", on" : ", off"));
}
} // namespace tolvane

// The two helpers below work on m_path, so a test that points it elsewhere redirects them as well.
class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void init();

    void noFile();
    void readWrite_data();
    void readWrite();
    void changedSettingsSurviveRestart();
    void writeFailureReturnsFalse();
    void defaultPathFollowsXdgConfigHome();

private:
    void writeFile(const QByteArray& contents);
    QByteArray readFile() const;

    // Optional, because a QTemporaryDir cannot be assigned to: init() replaces it by building a
    // new one in place.
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

void TestPreferences::init()
{
    // Qt Test calls init() before each test and before each row of a table. Building the new
    // folder first destroys the old one and removes its files, so no row sees what another one
    // wrote.
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("brisolo.ini"));
}

void TestPreferences::writeFile(const QByteArray& contents)
{
    QFile file(m_path);
    // Opened without text mode, so the line ends in a row reach the disk unchanged. A failed check
    // here leaves only this helper; the test that called it goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray TestPreferences::readFile() const
{
    QFile file(m_path);
    // The marker text keeps a missing file apart from an empty one, which would also read as no
    // bytes.
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void TestPreferences::noFile()
{
    // No file has been written yet, so a missing one gives the defaults and is not an error.
    const Settings read = tolvane::GetPreferences(m_path);
    QCOMPARE(read, settings(600, 700, 8));

    QVERIFY(tolvane::WritePreferences(m_path, read));
    QCOMPARE(readFile(), kFreshFile);
}

// Each row: the file as found, the settings read from it, and the file after
// those settings are written back. Rows whose "after" equals "before" show
// that reading and writing leave a file alone that needs no change.
void TestPreferences::readWrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Settings>("expected");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("empty file") << QByteArray() << settings(600, 700, 8) << kFreshFile;

    // A key that is present keeps its place, and the missing ones follow it in the fixed order.
    QTest::newRow("only the maximum")
        << QByteArray("[Brisolo]\nMaximum Connections=3\n") << settings(600, 700, 3)
        << QByteArray("[Brisolo]\nMaximum Connections=3\nFirst Local Port=600\nFirst Remote Port=700\nShow Earlier Lines=1\n");

    const QByteArray highPorts =
        "[Brisolo]\nFirst Local Port=20600\nFirst Remote Port=20700\nMaximum Connections=8\nShow Earlier Lines=1\n";
    QTest::newRow("five-digit ports") << highPorts << settings(20600, 20700, 8) << highPorts;

    // Blanks around the value go first, then five characters are kept: "  9876543  " becomes
    // 98765. The point counts as a character too, so in the next row "123.56" is read as 123.5 and
    // rounds to the even 124.
    QTest::newRow("seven digits cut to five")
        << QByteArray("[Brisolo]\nFirst Local Port=1234567\nFirst Remote Port=  9876543  \n")
        << settings(12345, 98765, 8)
        << QByteArray("[Brisolo]\nFirst Local Port=12345\nFirst Remote Port=98765\nMaximum Connections=8\nShow Earlier Lines=1\n");

    // The cut comes before the rounding: "1234.6" is read as "1234.".
    QTest::newRow("cut before rounding")
        << QByteArray("[Brisolo]\nFirst Local Port=1234.6\nFirst Remote Port=123.56\n")
        << settings(1234, 124, 8)
        << QByteArray("[Brisolo]\nFirst Local Port=1234\nFirst Remote Port=124\nMaximum Connections=8\nShow Earlier Lines=1\n");

    QTest::newRow("8.6 rounds up")
        << QByteArray("[Brisolo]\nMaximum Connections=8.6\n") << settings(600, 700, 9)
        << QByteArray("[Brisolo]\nMaximum Connections=9\nFirst Local Port=600\nFirst Remote Port=700\nShow Earlier Lines=1\n");
    // Together with the next row this shows halves going to the even neighbour: 8.5 down to 8, but
    // 9.5 up to 10.
    QTest::newRow("8.5 rounds to even 8")
        << QByteArray("[Brisolo]\nMaximum Connections=8.5\n") << settings(600, 700, 8)
        << QByteArray("[Brisolo]\nMaximum Connections=8\nFirst Local Port=600\nFirst Remote Port=700\nShow Earlier Lines=1\n");
    QTest::newRow("9.5 rounds to even 10")
        << QByteArray("[Brisolo]\nMaximum Connections=9.5\n") << settings(600, 700, 10)
        << QByteArray("[Brisolo]\nMaximum Connections=10\nFirst Local Port=600\nFirst Remote Port=700\nShow Earlier Lines=1\n");

    // A minus sign is valid for both kinds of number, and the file comes back unchanged because
    // its lines are already in the written form.
    const QByteArray negative =
        "[Brisolo]\nFirst Local Port=-5\nFirst Remote Port=700\nMaximum Connections=-1\nShow Earlier Lines=1\n";
    QTest::newRow("negative values used unchanged") << negative << settings(-5, 700, -1) << negative;

    // Key lines are rewritten in the standard spelling without blanks, while the section line
    // stays as it was found.
    QTest::newRow("names without regard to case, blanks around")
        << QByteArray("  [ bRISOLO ]  \nfirst local port = 20600 \n\tMAXIMUM CONNECTIONS\t=\t4\t\n")
        << settings(20600, 700, 4)
        << QByteArray("  [ bRISOLO ]  \nFirst Local Port=20600\nMaximum Connections=4\nFirst Remote Port=700\nShow Earlier Lines=1\n");

    // An unusable value gives that key's default, and the others are not affected.
    QTest::newRow("empty value")
        << QByteArray("[Brisolo]\nFirst Local Port=\nFirst Remote Port=20700\n")
        << settings(600, 20700, 8)
        << QByteArray("[Brisolo]\nFirst Local Port=600\nFirst Remote Port=20700\nMaximum Connections=8\nShow Earlier Lines=1\n");
    // The whole value has to be a plain number: "1e3" is not taken as 1000, nor "4x" as 4.
    QTest::newRow("junk")
        << QByteArray("[Brisolo]\nFirst Local Port=abc\nFirst Remote Port=1e3\nMaximum Connections=4x\n")
        << settings(600, 700, 8)
        << QByteArray("[Brisolo]\nFirst Local Port=600\nFirst Remote Port=700\nMaximum Connections=8\nShow Earlier Lines=1\n");
    // The same 40000 fits a 32-bit port and is kept there, but exceeds the 16-bit limit of 32767
    // and so gives the default 8.
    QTest::newRow("maximum too large for 16 bits")
        << QByteArray("[Brisolo]\nFirst Local Port=40000\nMaximum Connections=40000\n")
        << settings(40000, 700, 8)
        << QByteArray("[Brisolo]\nFirst Local Port=40000\nMaximum Connections=8\nFirst Remote Port=700\nShow Earlier Lines=1\n");
    QTest::newRow("largest 16-bit maximum")
        << QByteArray("[Brisolo]\nMaximum Connections=32767\n") << settings(600, 700, 32767)
        << QByteArray("[Brisolo]\nMaximum Connections=32767\nFirst Local Port=600\nFirst Remote Port=700\nShow Earlier Lines=1\n");

    // Only the three key lines of the first "Brisolo" section are ours; every
    // other byte stays, down to the line ends and a last line without one.
    QTest::newRow("everything else kept")
        << QByteArray("; written by hand\r\n"
                      "First Local Port=1\r\n"
                      "[Other]\r\nFirst Local Port=2\r\nName=\xff\xfe odd bytes\r\n\r\n"
                      "[Brisolo]\r\n"
                      ";First Local Port=3\r\n"
                      "First Local Port = 20600\r\n"
                      "Colour=blue\r\n"
                      "Maximum Connections=4\r\n"
                      "First Local Port=5\r\n"
                      "\r\n; about the next one\r\n"
                      "[brisolo]\r\nFirst Remote Port=6\r\n"
                      "[Zeta]\r\nx = 1")
        << settings(20600, 700, 4)
        << QByteArray("; written by hand\r\n"
                      "First Local Port=1\r\n"
                      "[Other]\r\nFirst Local Port=2\r\nName=\xff\xfe odd bytes\r\n\r\n"
                      "[Brisolo]\r\n"
                      ";First Local Port=3\r\n"
                      "First Local Port=20600\r\n"
                      "Colour=blue\r\n"
                      "Maximum Connections=4\r\n"
                      "First Local Port=5\r\n"
                      "First Remote Port=700\r\n"
                      "Show Earlier Lines=1\r\n"
                      "\r\n; about the next one\r\n"
                      "[brisolo]\r\nFirst Remote Port=6\r\n"
                      "[Zeta]\r\nx = 1");

    // The last line has no end, so one is added before the new section; otherwise the section line
    // would run on from "x=1".
    QTest::newRow("missing section appended in the file's line ends")
        << QByteArray("[Other]\r\nx=1") << settings(600, 700, 8)
        << QByteArray("[Other]\r\nx=1\r\n[Brisolo]\r\nFirst Local Port=600\r\n"
                      "First Remote Port=700\r\nMaximum Connections=8\r\nShow Earlier Lines=1\r\n");

    // The new keys go above the blank line, so that the gap before the next section is kept.
    QTest::newRow("keys of an empty section follow its line")
        << QByteArray("[Brisolo]\n\n[Other]\nx=1\n") << settings(600, 700, 8)
        << QByteArray("[Brisolo]\nFirst Local Port=600\nFirst Remote Port=700\nMaximum Connections=8\n"
                      "Show Earlier Lines=1\n\n[Other]\nx=1\n");

    // Once the missing line end is supplied, the result is the same as for a new file.
    QTest::newRow("section line without line end")
        << QByteArray("[Brisolo]") << settings(600, 700, 8) << kFreshFile;

    // The three bytes before the bracket must not hide the section, or its port would be lost and
    // a second section added. They are also kept on writing.
    const QByteArray withBom =
        "\xEF\xBB\xBF[Brisolo]\nFirst Local Port=20600\nFirst Remote Port=700\nMaximum Connections=8\n"
        "Show Earlier Lines=1\n";
    QTest::newRow("byte order mark") << withBom << settings(20600, 700, 8) << withBom;

    // The host's switch for newcomers' recent talk: on unless the number 0.
    const QByteArray off = "[Brisolo]\nFirst Local Port=600\nFirst Remote Port=700\nMaximum Connections=8\n"
                           "Show Earlier Lines=0\n";
    QTest::newRow("recent talk off") << off << settings(600, 700, 8, false) << off;
    // Rounding comes before the test for zero: 0.4 becomes 0, which is off, and is written back as
    // 0.
    QTest::newRow("recent talk off, alone")
        << QByteArray("[Brisolo]\nshow earlier lines = 0.4\n") << settings(600, 700, 8, false)
        << QByteArray("[Brisolo]\nShow Earlier Lines=0\nFirst Local Port=600\nFirst Remote Port=700\n"
                      "Maximum Connections=8\n");
    // The setting is only on or off, so the -3 is not kept: on is written as 1.
    QTest::newRow("any other number is on")
        << QByteArray("[Brisolo]\nShow Earlier Lines=-3\n") << settings(600, 700, 8, true)
        << QByteArray("[Brisolo]\nShow Earlier Lines=1\nFirst Local Port=600\nFirst Remote Port=700\n"
                      "Maximum Connections=8\n");
    QTest::newRow("junk is on")
        << QByteArray("[Brisolo]\nShow Earlier Lines=no\n") << settings(600, 700, 8, true)
        << QByteArray("[Brisolo]\nShow Earlier Lines=1\nFirst Local Port=600\nFirst Remote Port=700\n"
                      "Maximum Connections=8\n");
}

void TestPreferences::readWrite()
{
    QFETCH(QByteArray, before);
    QFETCH(Settings, expected);
    QFETCH(QByteArray, after);

    writeFile(before);
    const Settings read = tolvane::GetPreferences(m_path);
    QCOMPARE(read, expected);

    QVERIFY(tolvane::WritePreferences(m_path, read));
    QCOMPARE(readFile(), after);
    // Reading once more shows that the written form means the same as the original, even where a
    // value was cut or rounded on the first read.
    QCOMPARE(tolvane::GetPreferences(m_path), expected);
}

void TestPreferences::changedSettingsSurviveRestart()
{
    writeFile("; mine\n[Brisolo]\nFirst Local Port=600\n");
    QCOMPARE(tolvane::GetPreferences(m_path), settings(600, 700, 8));

    // All four values differ from the defaults, so a key that was not written would come back as
    // its default and be noticed.
    const Settings changed = settings(20600, 20700, 3, false);
    QVERIFY(tolvane::WritePreferences(m_path, changed));
    QCOMPARE(tolvane::GetPreferences(m_path), changed);
    QVERIFY(readFile().startsWith("; mine\n"));
}

void TestPreferences::writeFailureReturnsFalse()
{
    // The folder cannot be created: a plain file stands where it should be.
    // This fails for root too, so it holds wherever the tests run.
    const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
    {
        // The inner block closes the file, so it stands on disk before the path below it is tried.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    const QString underFile = blocker + QStringLiteral("/brisolo.ini");
    QVERIFY(!tolvane::WritePreferences(underFile, Settings{}));
    // A file that cannot be opened is read like a missing one: the defaults come back.
    QCOMPARE(tolvane::GetPreferences(underFile), Settings{});

    // The path names a folder.
    QVERIFY(!tolvane::WritePreferences(m_dir->path(), Settings{}));
    QCOMPARE(tolvane::GetPreferences(m_dir->path()), Settings{});
    // The failed write must not have put a file in the folder's place.
    QVERIFY(QFileInfo(m_dir->path()).isDir());

    // The disk fills up while the new file is written: the old one stays,
    // with the lines of the user's own.
    const QByteArray old = "; mine\n" + kFreshFile;
    writeFile(old);
    {
        // The new text is far longer than 16 bytes, so the write breaks off partway. The limit
        // applies only inside this block.
        const testsupport::FileSizeLimit full(16);
        QVERIFY(!tolvane::WritePreferences(m_path, settings(20600, 20700, 3)));
    }
    QCOMPARE(readFile(), old);
    // Exactly these two names: a half-written temporary file must not remain, not even a hidden
    // one. The first is left from the start of this test.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"blocker", "brisolo.ini"}));

    // A folder the user may not write to; root may write anywhere.
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    // This part stands last because QSKIP ends the test, so root still runs the checks above it.
    const QString locked = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    // Without write permission no file can be created inside, though the folder can still be
    // listed and entered.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(!tolvane::WritePreferences(locked + QStringLiteral("/brisolo.ini"), Settings{}));
    // Write permission is given back before the folder is checked, so that anything left inside
    // can be removed with the temporary folder.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner));
    QVERIFY(QDir(locked).isEmpty());
}

void TestPreferences::defaultPathFollowsXdgConfigHome()
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Noted separately, because qgetenv gives an empty value both for a variable that is unset and
    // for one that is set to nothing.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });

    // A folder that does not exist yet: writing creates it.
    const QString config = m_dir->filePath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    const QString path = tolvane::defaultPreferencesPath();
    QCOMPARE(path, config + QStringLiteral("/brisolo.ini"));
    QVERIFY(tolvane::WritePreferences(path, Settings{}));
    // readFile() reads m_path, so it is pointed at the default path. The next init() sets it anew.
    m_path = path;
    QCOMPARE(readFile(), kFreshFile);
}

// Nothing here needs a window, so a QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
