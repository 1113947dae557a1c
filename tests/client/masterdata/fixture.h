/*
 * Gives the master-data tests a seeded database and small helpers for driving forms. addCompany
 * fills the lookup tables with ids 1 and 2 and adds two goods through addGood. The static helpers
 * type into line edits, find named children and read one number from a query. Tests call
 * addCompany before they open any window, because the windows read these rows when they are shown.
 */
#pragma once
// The basic-window fixture with a small company: two regions, two warehouses,
// two price kinds, a category, the accounting methods and two goods.

#include "client/basic/masterdata/mdcommon.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sylvar::client::testing {

class MasterDataTest : public BasicTest {
protected:
    // The fixed ids matter: the goods tests expect the next good written to get id 3, and they
    // refer to ids 1 and 2 of every table directly.
    void addCompany() {
        exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (2, '华南')"));
        exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, '总仓')"));
        exec(QStringLiteral("insert into CK (ID, XH, MC) values (2, 2, '门市')"));
        exec(QStringLiteral("insert into SJZL (ID, XH, MC) values (1, 1, '零售价')"));
        exec(QStringLiteral("insert into SJZL (ID, XH, MC) values (2, 2, '批发价')"));
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '日化')"));
        exec(QStringLiteral("insert into HPHSFF (ID, MC, LB) values (1, '库存商品', 1)"));
        exec(QStringLiteral("insert into HPHSFF (ID, MC, LB) values (2, '劳务', 2)"));
        // Good 1 starts with 10 in warehouse 1 for both QCS and JCS, and good 2 starts with no
        // stock anywhere.
        addGood(1, QStringLiteral("XJJ"), QStringLiteral("洗洁精"), 10, 10);
        addGood(2, QStringLiteral("FZ"), QStringLiteral("肥皂"), 0, 0);
    }
    // Each good gets one HPKC row per warehouse. qcs and jcs go to warehouse 1, and warehouse 2
    // starts at zero. The good is bound to category 1, method 1 and attribute 1, and is stored
    // with ZT false.
    void addGood(int id, const QString& code, const QString& name, double qcs, double jcs) {
        ExecStatement(QStringLiteral("insert into HP (ID, BH, PM, HPLBID, HPHSFFID, HPSXID, ZT, ITMP) "
                                     "values (?, ?, ?, 1, 1, 1, false, 0)"),
                      {id, code, name});
        ExecStatement(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, ?, ?, ?)"), {id, qcs, jcs});
        ExecStatement(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (2, ?, 0, 0)"), {id});
    }

    // Types into a bound control as a user would.
    static void type(QLineEdit* edit, const QString& text) {
        // setText does not emit textEdited, which Qt sends only for user edits, so the signal is
        // emitted by hand to run the slots the form connects to typing.
        edit->setText(text);
        emit edit->textEdited(text);
    }
    template <typename T>
    static T* child(QWidget& form, const char* name) {
        // Returns nullptr when no child has that object name and type.
        return form.findChild<T*>(QString::fromLatin1(name));
    }

    static double scalar(const QString& sql, const QVariantList& params = {}) {
        return QueryScalar(sql, params).toDouble();
    }
};

} // namespace sylvar::client::testing
