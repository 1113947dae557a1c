/*
 * Registers each master-data window under its name with a factory that builds it on the given
 * parent: four fixed windows and one list window per code-list description.
 */
#include "client/basic/masterdata/register_masterdata.h"

#include "client/basic/masterdata/codelist.h"
#include "client/basic/masterdata/hp.h"
#include "client/basic/masterdata/kh.h"
#include "client/basic/masterdata/yg.h"
#include "client/forms/windows.h"

namespace sylvar::client {

void RegisterMasterDataWindows() {
    using namespace masterdata;
    RegisterWindow(QStringLiteral("frmKh"), [](QWidget* parent) -> QWidget* { return new TfrmKh(parent); });
    RegisterWindow(QStringLiteral("frmGys"), [](QWidget* parent) -> QWidget* { return new TfrmGys(parent); });
    RegisterWindow(QStringLiteral("frmHp"), [](QWidget* parent) -> QWidget* { return new TfrmHp(parent); });
    RegisterWindow(QStringLiteral("frmYg"), [](QWidget* parent) -> QWidget* { return new TfrmYg(parent); });
    for (const CodeListDesc& desc : CodeLists()) {
        // The factory keeps the address of the element, not a copy, so it relies on the
        // descriptions returned by CodeLists() staying in place for as long as windows can be
        // created.
        const CodeListDesc* s = &desc;
        RegisterWindow(QString::fromLatin1(desc.name),
                       [s](QWidget* parent) -> QWidget* { return new TfrmCodeList(*s, parent); });
    }
}

} // namespace sylvar::client
