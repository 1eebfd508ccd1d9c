/*
 * Drives TfrmHistoryNote dialogs without a user: a test builds one from a THistoryNoteSetup,
 * triggers its actions or closes it, then checks whether it is still visible, what reached the
 * save handler and which messages appeared. TMessages answers the message boxes, so no test waits
 * for a click, and it is declared before the dialog so that it outlives it. The save handler's
 * return value decides whether a save may close the dialog. The layout test works through an
 * in-memory registry hive instead, which carries the settings from one dialog to the next.
 */
#include "CustomMsg.h"
#include "HistoryNote.h"
#include "QVRegistryHive.h"
#include "RichEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QTimer>

namespace
{

// Answers message boxes in order and records their texts.
struct TMessages
{
  TMessages()
  {
    SetCustomMessageHook([this](const QString &, const QString &aMsg, int) {
      Texts << aMsg;
      // With no answer queued a box counts as OK, so a test needs to queue answers just for the
      // boxes where the button matters.
      return Answers.isEmpty() ? int(mrOk) : Answers.takeFirst();
    });
  }
  // The hook holds this, so it has to be taken out before the object goes.
  ~TMessages() { SetCustomMessageHook(nullptr); }
  QStringList Texts;
  QList<int> Answers;
};

} // namespace

TEST(TfrmHistoryNote, SaveNeedsASubjectAndKeepsTheDialogWhenTheSaveFails)
{
  TMessages messages;
  TfrmHistoryNote dlg(THistoryNoteSetup{}, {QStringLiteral("Call back"), QStringLiteral("Visit")}, false);
  int saves = 0;
  bool saveWorks = false;
  THistoryNoteValues saved;
  dlg.SetSaveHandler([&](const THistoryNoteValues &aValues) {
    ++saves;
    saved = aValues;
    return saveWorks;
  });
  dlg.show();
  dlg.frmNoteEditor->SetText(QStringLiteral("Ring on Monday"));
  dlg.actSave->trigger();
  EXPECT_TRUE(dlg.isVisible());
  // The subject is checked before the handler is called, so a missing one costs no save attempt.
  EXPECT_EQ(saves, 0);
  ASSERT_EQ(messages.Texts.size(), 1);
  EXPECT_EQ(messages.Texts.at(0), QStringLiteral("History notes are required to have a subject.  Please enter a "
                                                 "subject for this history note."));
  dlg.pedHistSubject->setEditText(QStringLiteral("Call back"));
  dlg.actSave->trigger();
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(dlg.isVisible()) << "a failed save keeps the dialog open";
  EXPECT_EQ(dlg.frmNoteEditor->Text(), QStringLiteral("Ring on Monday"));
  saveWorks = true;
  dlg.actSave->trigger();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(saved.Subject, QStringLiteral("Call back"));
  EXPECT_TRUE(saved.Note.startsWith(QStringLiteral("{\\rtf1")));
  EXPECT_FALSE(saved.DateVisible);
}

TEST(TfrmHistoryNote, CloseBoxYesChecksTheSubjectLikeSave)
{
  TMessages messages;
  TfrmHistoryNote dlg(THistoryNoteSetup{}, {}, true);
  int saves = 0;
  // The result is true on each call, so the handler would let the dialog close; that it stays open
  // below is due to the subject check.
  dlg.SetSaveHandler([&](const THistoryNoteValues &) { return ++saves > 0; });
  dlg.show();
  dlg.frmNoteEditor->SetText(QStringLiteral("typed"));
  // Yes answers the save question and OK the message about the missing subject that follows it,
  // which makes the two texts expected below.
  messages.Answers = {mrYes, mrOk};
  dlg.close();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(saves, 0);
  ASSERT_EQ(messages.Texts.size(), 2);
  EXPECT_EQ(messages.Texts.at(0), QStringLiteral("Do you want to save this History Note?"));
  // No closes without saving.
  messages.Answers = {mrNo};
  dlg.close();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(saves, 0);
}

TEST(TfrmHistoryNote, ReadOnlyNoteCannotBeSavedAndClosesWithoutAsking)
{
  TMessages messages;
  THistoryNoteSetup setup;
  setup.ReadOnly = true;
  setup.ViewMode = true;
  setup.Subject = QStringLiteral("Theirs");
  setup.Note = QStringLiteral("{\\rtf1 Their {\\b note}}");
  TfrmHistoryNote dlg(setup, {}, false);
  dlg.show();
  EXPECT_FALSE(dlg.actSave->isEnabled());
  EXPECT_FALSE(dlg.actSpellCheck->isEnabled());
  EXPECT_TRUE(dlg.frmNoteEditor->ReadOnly());
  EXPECT_EQ(dlg.frmNoteEditor->Text(), QStringLiteral("Their note"));
  dlg.reject();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(messages.Texts.isEmpty());
}

TEST(TfrmHistoryNote, PresetSubjectIsLockedAndTheDateShowsWhenAsked)
{
  TMessages messages;
  // Queued for the save question that the reject() at the end could raise; without it the box
  // would be answered with OK.
  messages.Answers = {mrNo};
  THistoryNoteSetup setup;
  setup.Subject = QStringLiteral("Won");
  setup.SubjectLocked = true;
  TfrmHistoryNote dlg(setup, {}, true);
  dlg.resize(600, 450);
  dlg.show();
  EXPECT_FALSE(dlg.pedHistSubject->isEnabled());
  EXPECT_EQ(dlg.pedHistSubject->currentText(), QStringLiteral("Won"));
  EXPECT_TRUE(dlg.dedHistDate->isVisible());
  dlg.frmNoteEditor->SetRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Signed the "
                                           "{\\b renewal} today.\\par}"));
  QApplication::processEvents();
  dlg.grab().save(QStringLiteral("/tmp/qv-historynote.png"));
  dlg.reject();
}

TEST(TfrmHistoryNote, TheButtonsAUserHidIsKeptForTheNextNote)
{
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  {
    TfrmHistoryNote dlg(THistoryNoteSetup{}, {}, false);
    dlg.actPrint->setVisible(false);
    dlg.StoreLayout();
  }
  // The first dialog is gone by now, so the hidden button can be known here just through the hive
  // that StoreLayout() wrote to.
  TfrmHistoryNote again(THistoryNoteSetup{}, {}, false);
  EXPECT_FALSE(again.actPrint->isVisible());
  EXPECT_TRUE(again.actSave->isVisible());
  QVRegistryHives::SetCurrentUser(nullptr);
}
