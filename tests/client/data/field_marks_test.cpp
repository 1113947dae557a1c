// What the data module adds to the fields of its datasets beyond the
// provider's columns: the mark that keeps keys and codes out of the query
// window, and the names kept in the client only.

#include "fixture.h"

namespace sylvar::client::testing {
namespace {

class FieldMarksTest : public ClientTest {};

TEST_F(FieldMarksTest, KeysCodesAndFlagsAreLeftOutOfQueries) {
    struct Case {
        const char* dataSet;
        QStringList marked;
        QStringList offered;
    };
    const Case cases[] = {
        {"Kh", {"ID", "DQID", "ZT"}, {"BH", "MC", "QC", "QCJE", "XYED", "BZ"}},
        {"KhHelp", {"ID", "DQID", "ZT"}, {"BH", "MC"}},
        {"Zh", {"ID", "YHL"}, {"MC", "KHYH", "QCJE"}},
        {"Yg", {"ID", "BMID", "YGLBID", "YWYBZ", "LZ"}, {"BH", "XM", "CSRQ", "JSFF", "JBGZ"}},
        {"Hp", {"ID", "HPLBID", "HPHSFFID", "HPSXID", "ZT", "XZBZ"}, {"BH", "PM", "DW", "JJ", "SX"}},
        {"Hpkc", {"CKID", "HPID"}, {"QCS", "JCS"}},
        {"AppUser", {"ID"}, {"uCode", "uName", "gName"}},
        // A document is found by its header's date, not by its lines'.
        {"Cgshzb", {"ID", "GYSID", "CKID", "SFKFSID", "ZHID"}, {"DJBH", "RQ", "JE", "CGLX", "YWY", "YFJE"}},
        {"Cgsh", {"ZBID", "HPID", "CKID", "DDID", "RQ"}, {"SL", "DJ", "NSL"}},
        {"Ckdbzb", {"ID", "DCCID", "DRCID"}, {"DJBH", "RQ"}},
        {"Ckdb", {"ZBID", "HPID", "DCCID", "DRCID", "RQ"}, {"SL", "DJ"}},
        {"Xsddzb", {"ID", "KHID", "ZT"}, {"DJBH", "RQ", "JHRQ", "JHDD"}},
        {"Fykz", {"ZBID", "SRZCLBID", "RQ"}, {"ZY", "JE"}},
        {"Yhckqk", {"ID", "ZCZHID", "ZRZHID"}, {"RQ", "JSR", "JE"}},
        // Settlements: the advance balance and remainder as they were when entered.
        {"Cgfkzb", {"ID", "GYSID", "SYJY", "JEA", "JEB"}, {"DJBH", "RQ", "JE", "FKLX", "PH"}},
        {"Xsskzb", {"ID", "KHID", "SYJY", "JEA", "JEB"}, {"DJBH", "RQ", "JE"}},
        {"Cgfk", {"ZBID", "DDID", "RQ"}, {"JE"}},
        // The date of a return is what the return records.
        {"Thgc", {"ZBID", "HPID"}, {"RQ", "SL", "DJ"}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.dataSet);
        ClientDataSet& d = ds(name);
        d.Close();
        d.Open();
        for (const QString& f : c.marked) {
            const Field* field = d.FindField(f);
            ASSERT_NE(field, nullptr) << c.dataSet << "." << f.toStdString();
            EXPECT_EQ(field->Tag, 1) << c.dataSet << "." << f.toStdString();
        }
        for (const QString& f : c.offered) {
            const Field* field = d.FindField(f);
            ASSERT_NE(field, nullptr) << c.dataSet << "." << f.toStdString();
            EXPECT_EQ(field->Tag, 0) << c.dataSet << "." << f.toStdString();
        }
        // Fields the client adds are no data fields and are never offered anyway.
        for (int i = 0; i < d.FieldCount(); ++i) {
            if (d.FieldAt(i).Kind() != FieldKind::Data) {
                EXPECT_EQ(d.FieldAt(i).Tag, 0) << c.dataSet << "." << d.FieldAt(i).FieldName().toStdString();
            }
        }
    }

    // The marks are made each time the fields are created, whatever the command.
    ClientDataSet& kh = openWith(QStringLiteral("Kh"), QStringLiteral("select id, BH, ZT from KH"));
    EXPECT_EQ(kh.FieldByName(QStringLiteral("id")).Tag, 1);
    EXPECT_EQ(kh.FieldByName(QStringLiteral("ZT")).Tag, 1);
    EXPECT_EQ(kh.FieldByName(QStringLiteral("BH")).Tag, 0);
}

TEST_F(FieldMarksTest, NamesBesideReferencesAreKeptInTheClientOnly) {
    struct Case {
        const char* dataSet;
        const char* field;
        const char* caption;
        int size;
    };
    const Case cases[] = {
        {"Yg", "cBMMC", "部门", 12},       {"Yg", "cYGLBMC", "员工类别", 32},   {"Hp", "cHPLBMC", "类别", 16},
        {"HpHelp", "cHPLBMC", "类别", 16}, {"KhHelp", "cDQMC", "所属地区", 12},
    };
    for (const Case& c : cases) {
        ClientDataSet& d = ds(QString::fromLatin1(c.dataSet));
        d.Close();
        d.Open();
        const Field* f = d.FindField(QString::fromLatin1(c.field));
        ASSERT_NE(f, nullptr) << c.dataSet << "." << c.field;
        EXPECT_EQ(f->Kind(), FieldKind::ClientOnly) << c.dataSet << "." << c.field;
        EXPECT_EQ(f->DataType(), FieldType::Text) << c.dataSet << "." << c.field;
        EXPECT_EQ(f->DisplayLabel, QString::fromUtf8(c.caption)) << c.dataSet << "." << c.field;
        EXPECT_EQ(f->Size, c.size) << c.dataSet << "." << c.field;
        EXPECT_FALSE(f->ReadOnly) << c.dataSet << "." << c.field;
    }
    // The list window's own datasets do not carry the picker's name.
    EXPECT_EQ(ds(QStringLiteral("Kh")).FindField(QStringLiteral("cDQMC")), nullptr);

    // A window fills the name as it likes; saving the row sends only the row's
    // columns, and the name stays with the row in the client.
    exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '饮料')"));
    exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW) values (1, 'G1', 1, 'Tea', 'box')"));
    ClientDataSet& hp = openWith(QStringLiteral("Hp"), QStringLiteral("select * from HP"));
    Field& name = hp.FieldByName(QStringLiteral("cHPLBMC"));
    EXPECT_TRUE(name.IsNull()); // nobody filled it yet
    hp.Edit();
    name.SetValue(QStringLiteral("饮料"));
    hp.FieldByName(QStringLiteral("PM")).SetValue(QStringLiteral("Green tea"));
    hp.Post();
    EXPECT_EQ(hp.ApplyUpdates(0), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(QueryScalar(QStringLiteral("select PM from HP where ID = 1")).toString(),
              QStringLiteral("Green tea"));
    EXPECT_EQ(name.AsString(), QStringLiteral("饮料"));
}

} // namespace
} // namespace sylvar::client::testing
