// The connection dialog when the chosen interface's driver library is absent,
// is no shared object or lacks an entry point. This test sees only the faulty
// driver folder (type 1 lacks an entry point, type 3 is no shared object, the
// types 0, 2, 4 and 5 have no library at all).
#include "SimControl.h"
#include "core/Nxxx639.h"
#include "core/Pripojeni.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(ConnectionDriverFaults, ALibraryThatCannotBeUsedFailsTheInitialisation)
{
    struct Case {
        int type;
        const char* text;
    };
    const Case cases[] = {
        {0, "Chyba inicializace připojení - chyba inicializace knihovny NCOM639.DLL"},
        {1, "Chyba inicializace připojení - chybná knihovna NPCI639.DLL"},
        {3, "Chyba inicializace připojení - chyba inicializace knihovny NUSB2639.DLL"},
        {5, "Chyba inicializace připojení - chyba inicializace knihovny NMCOM639.DLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SimReset();
        TData data;
        data.ModuleIdentity = "RZ-408   v.1.08"; // of an earlier good connect
        data.StatusText = "V pořádku";
        data.DriverHandle = 0;
        TFormPripojeni dialog;
        dialog.Data = &data;
        dialog.show();
        auto* box = dialog.findChild<QComboBox*>("ComboBox2");
        box->setCurrentIndex(c.type);
        emit box->activated(c.type);
        dialog.findChild<QPushButton*>("Button1")->click();

        EXPECT_EQ(dialog.findChild<QLabel*>("Panel1")->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(data.InterfaceType, c.type);
        EXPECT_FALSE(data.Connected);
        EXPECT_EQ(data.DriverHandle, 0);
        EXPECT_EQ(data.ModuleIdentity, "RZ-408   v.1.08");
        EXPECT_EQ(data.StatusText, "V pořádku");
        EXPECT_EQ(SimCallCount(), 0); // no entry point was called
    }
}
