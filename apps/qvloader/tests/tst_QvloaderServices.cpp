/*
 * Creates the program's services in an inner scope, checks that the global interfaces lead to
 * their objects, and checks after the scope that those are gone.
 */
#include "Services.h"

#include "CrashReportDlg.h"
#include "GW.h"
#include "HelpRouter.h"
#include "QVDataModule.h"
#include "QVDatamodWindows.h"
#include "QVPrompterDlg.h"
#include "QVPrompts.h"

#include <gtest/gtest.h>

TEST(QvloaderServices, EveryInterfaceTheProgramReachesIsFilled)
{
  {
    TQvloaderServices services;
    TQVDatamod datamod;
    services.InstallDatamod(datamod);
    EXPECT_NE(dynamic_cast<TQVDatamodWindows *>(datamod.UI()), nullptr);
    EXPECT_NE(dynamic_cast<TQVPrompterDlg *>(QVPrompter()), nullptr);
    EXPECT_NE(THTMLhelpRouter::Instance(), nullptr);
    EXPECT_NE(dynamic_cast<TQVCrashReportWindows *>(QVCrashReportUI()), nullptr);
    EXPECT_NE(QVPostOfficeAccess().Prompt, nullptr);
  }
  // Only the dialog prompter must be gone; another prompter may have taken its place.
  EXPECT_EQ(dynamic_cast<TQVPrompterDlg *>(QVPrompter()), nullptr);
  EXPECT_EQ(THTMLhelpRouter::Instance(), nullptr);
  EXPECT_EQ(QVCrashReportUI(), nullptr);
  EXPECT_EQ(QVPostOfficeAccess().Prompt, nullptr);
}
