/*
 * Exercises IniFile, which reads a settings file into memory on construction and writes it back
 * with save(). The tests cover a missing file, Chinese names and values, rewrites that keep
 * comments and order, lookups that ignore ASCII case, and failure reporting when the folder cannot
 * be made. Each test works inside a QTemporaryDir, so its files are removed afterwards.
 */
#include "common/inifile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace sylvar;

namespace {

// Returns the file's raw bytes so that tests can compare exact output, including line endings and
// the absence of a byte-order mark. A failed open is recorded, but the test goes on with an empty
// array.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ASSERT_TRUE in a void helper returns only from this helper on failure, and the calling test
// carries on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(IniFile, MissingFileGivesDefaultsAndSaveCreatesFolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("System/Login.ini"));
    IniFile ini(path);
    // Before anything is written, each read falls back to the default it is given.
    EXPECT_EQ(ini.readString(QStringLiteral("PC1"), QStringLiteral("uCode"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("PC1"), QStringLiteral("n"), 7), 7);
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("PC1")));
    ini.writeString(QStringLiteral("PC1"), QStringLiteral("uCode"), QStringLiteral("SYS"));
    // save() creates the missing System folder and writes "\n" line endings with no spaces around
    // '='.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path), QByteArray("[PC1]\nuCode=SYS\n"));
}

TEST(IniFile, KeepsChineseSectionsKeysAndValuesAsWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    {
        IniFile ini(path);
        // Leading and trailing spaces, '|' and '=' inside the value must survive the round trip
        // unchanged.
        ini.writeString(QStringLiteral("frmBb 客户销售"), QStringLiteral("栏目 宽度"), QStringLiteral(" 12 |甲=乙 "));
        ini.writeBool(QStringLiteral("frmBb 客户销售"), QStringLiteral("显示"), true);
        ini.writeInteger(QStringLiteral("其它"), QStringLiteral("n"), -5);
        ASSERT_TRUE(ini.save());
    }
    IniFile ini(path);
    // Sections and keys come back in the order they were first written.
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("frmBb 客户销售"), QStringLiteral("其它")}));
    EXPECT_EQ(ini.keys(QStringLiteral("frmBb 客户销售")), (QStringList{QStringLiteral("栏目 宽度"), QStringLiteral("显示")}));
    EXPECT_EQ(ini.readString(QStringLiteral("frmBb 客户销售"), QStringLiteral("栏目 宽度")), QStringLiteral(" 12 |甲=乙 "));
    EXPECT_TRUE(ini.readBool(QStringLiteral("frmBb 客户销售"), QStringLiteral("显示"), false));
    EXPECT_EQ(ini.readInteger(QStringLiteral("其它"), QStringLiteral("n"), 0), -5);
    // lookups ignore ASCII letter case, like the settings files always did
    EXPECT_EQ(ini.readInteger(QStringLiteral("其它"), QStringLiteral("N"), 0), -5);
}

TEST(IniFile, RewritePreservesCommentsOrderAndOtherSections) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.ini"));
    // The input starts with a UTF-8 byte-order mark and uses CRLF endings. Reading y gives " 2":
    // the space after '=' stays part of the value.
    writeAll(path, QByteArray("\xEF\xBB\xBF; comment\r\n[A]\r\nx=1\r\ny = 2\r\n\r\n[B]\r\nz=3\r\n"));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("y")), QStringLiteral(" 2"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("10"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("w"), QStringLiteral("new"));
    ini.deleteKey(QStringLiteral("B"), QStringLiteral("z"));
    ini.writeString(QStringLiteral("C"), QStringLiteral("v"), QStringLiteral("line1\nline2"));
    ASSERT_TRUE(ini.save());
    // The rewrite drops the byte-order mark and uses "\n" endings. It updates x in place, appends
    // w at the end of A, keeps B's header even though its only key is gone, and turns the newline
    // in C's value into a space.
    EXPECT_EQ(readAll(path), QByteArray("; comment\n[A]\nx=10\ny = 2\nw=new\n\n[B]\n[C]\nv=line1 line2\n"));
    // Erasing "a" removes section A, so section names also match regardless of ASCII case.
    ini.eraseSection(QStringLiteral("a"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("A")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("x")));
}

TEST(IniFile, SaveFailsHonestlyWhenTheFolderCannotBeMade) {
    QTemporaryDir dir;
    // A plain file named "file" makes "file/sub" impossible to create, so the later save must
    // fail.
    writeAll(dir.filePath(QStringLiteral("file")), "x");
    IniFile ini(dir.filePath(QStringLiteral("file/sub/c.ini")));
    ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    QString error;
    // save returns false and fills the optional error text instead of throwing.
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.isEmpty());
}
