// Tests of the command stack (depth limit plus one, redo clearing, dropped commands, the position
// counter) and of the document commands run through a real document: what each does, undoes and
// redoes, and what it reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_cmd_stack.h"
#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_doc_cmd.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_transform.h"
#include "tests/anno/doc/anno_doc_test_support.h"

namespace {

using anno_test::CTestObj;
using anno_test::DocFixture;
using anno_test::kLocalUser;
using anno_test::kOtherUser;
using anno_test::MakeArrow;
using anno_test::MakeFrame;
using anno_test::MakeLine;
using anno_test::MakeObj;
using Kind = AnnoDocEventKind;
using Kinds = std::vector<AnnoDocEventKind>;

// ---- Stack ------------------------------------------------------------------------------------

// Records its runs as "<op><id>" into a shared log and answers what it was told to.
class CFakeCmd final : public CAnnoCmd {
 public:
  // The log is held by reference and must outlive the command, because the destructor still writes
  // into it.
  CFakeCmd(int id, std::vector<std::string>& log) : id_(id), log_(log) {}
  // This entry shows the moment at which the stack lets a command go, so the tests can check
  // ownership and the order of release.
  ~CFakeCmd() override { log_.push_back("~" + std::to_string(id_)); }

  uint32_t Do() override { return Run("do", do_result); }
  uint32_t Redo() override { return Run("redo", redo_result); }
  uint32_t Undo() override { return Run("undo", undo_result); }
  bool IsUndoable() const override { return undoable; }
  const char* Name() const override { return "CFakeCmd"; }
  int Id() const { return id_; }

  // What the command answers when it runs, with 0 for success. A test sets these before it moves
  // the command into Execute, since ownership passes to the stack there.
  uint32_t do_result = 0;
  uint32_t redo_result = 0;
  uint32_t undo_result = 0;
  bool undoable = true;

 private:
  // Logs before it answers, so a run that is told to fail leaves its entry too. With op "do" and
  // id 2 the entry is "do2".
  uint32_t Run(const char* op, uint32_t result) {
    log_.push_back(op + std::to_string(id_));
    return result;
  }

  int id_;
  std::vector<std::string>& log_;
};

class CmdStackFixture : public ::testing::Test {
 protected:
  std::unique_ptr<CFakeCmd> Cmd(int id) { return std::make_unique<CFakeCmd>(id, log); }
  // A failed ASSERT leaves just this helper, not the test that called it, so a loop over ExecuteOk
  // goes on with the next id.
  void ExecuteOk(int id) { ASSERT_EQ(stack.Execute(Cmd(id)), 0u); }

  std::vector<std::string> log;
  CAnnoCmdStackImpl stack;  // after the log: commands log into it as the stack goes
};

using Log = std::vector<std::string>;

// Null answers 1, the same as a command that does not apply, and adds no entry to the undo list.
TEST_F(CmdStackFixture, NullIsRefused) {
  EXPECT_EQ(stack.Execute(nullptr), 1u);
  EXPECT_FALSE(stack.CanUndo());
}

// With a limit of 3 the fourth command still fits and the fifth pushes out command 1, leaving 2 to
// 5. "~1" comes after "do5": the new command runs first, then the list is trimmed. The fifth Undo
// finds an empty list, answers 1 and logs nothing.
TEST_F(CmdStackFixture, TheUndoListHoldsTheDepthLimitPlusOne) {
  stack.SetDepthLimit(3);
  for (int id = 1; id <= 5; ++id) ExecuteOk(id);
  EXPECT_EQ(stack.UndoCount(), 4u);
  EXPECT_EQ(log, (Log{"do1", "do2", "do3", "do4", "do5", "~1"}));

  log.clear();
  for (int step = 0; step < 4; ++step) EXPECT_EQ(stack.Undo(), 0u);
  EXPECT_EQ(stack.Undo(), 1u);
  EXPECT_EQ(log, (Log{"undo5", "undo4", "undo3", "undo2"}));
}

TEST_F(CmdStackFixture, TheDocumentsLimitKeeps1025Of1026Commands) {
  stack.SetDepthLimit(CAnnoDoc::kCmdDepthLimit);
  for (int id = 1; id <= 1026; ++id) ExecuteOk(id);
  EXPECT_EQ(stack.UndoCount(), 1025u);
  // Entries 0 to 1025 are "do1" to "do1026", so the release of the first command lands at index
  // 1026.
  EXPECT_EQ(log[1026], "~1");  // the first is gone
  int undone = 0;
  while (stack.Undo() == 0) ++undone;
  EXPECT_EQ(undone, 1025);
  // Undone commands move to the redo list and stay alive, so the last entry is a run and not a
  // release. The Undo that ends the loop logs nothing.
  EXPECT_EQ(log.back(), "undo2");
}

// After three commands and two undos, 1 is on the undo list and 2 and 3 wait for redo. One redo
// moves 2 back and leaves 3 waiting. Command 4 then runs, and after it has applied, 3 is released:
// hence "do4" before "~3".
TEST_F(CmdStackFixture, ANewCommandClearsRedoButUndoAndRedoDoNot) {
  for (int id = 1; id <= 3; ++id) ExecuteOk(id);
  stack.Undo();
  stack.Undo();
  EXPECT_EQ(stack.RedoCount(), 2u);
  EXPECT_EQ(stack.Redo(), 0u);
  EXPECT_EQ(stack.RedoCount(), 1u);
  EXPECT_EQ(stack.UndoCount(), 2u);

  log.clear();
  ExecuteOk(4);
  EXPECT_EQ(stack.RedoCount(), 0u);
  EXPECT_EQ(log, (Log{"do4", "~3"}));
  EXPECT_EQ(stack.Redo(), 1u);
}

TEST_F(CmdStackFixture, RedoRunsTheNewestUndoneCommandFirst) {
  for (int id = 1; id <= 3; ++id) ExecuteOk(id);
  stack.Undo();
  stack.Undo();
  // The casts hold because this fixture puts nothing but CFakeCmd on the stack. Command 3 was
  // undone before 2, so 2 is the next to redo and 1 the next to undo.
  EXPECT_EQ(static_cast<CFakeCmd*>(stack.GetRedoCmd())->Id(), 2);
  EXPECT_EQ(static_cast<CFakeCmd*>(stack.GetUndoCmd())->Id(), 1);
  log.clear();
  stack.Redo();
  stack.Redo();
  EXPECT_EQ(log, (Log{"redo2", "redo3"}));
  EXPECT_EQ(static_cast<CFakeCmd*>(stack.GetUndoCmd())->Id(), 3);
  EXPECT_EQ(stack.GetRedoCmd(), nullptr);
}

// The answer of the step does not tell whether the command's own Undo worked. Command 2 answers 1,
// is released instead of moving to the redo list, and the stack still answers 0; a caller learns
// of the loss from CanRedo. Command 1 below it stays undoable.
TEST_F(CmdStackFixture, ACommandThatFailsToUndoIsDroppedButTheStepAnswersZero) {
  ExecuteOk(1);
  auto failing = Cmd(2);
  failing->undo_result = 1;
  ASSERT_EQ(stack.Execute(std::move(failing)), 0u);

  log.clear();
  EXPECT_EQ(stack.Undo(), 0u);
  EXPECT_EQ(log, (Log{"undo2", "~2"}));
  EXPECT_FALSE(stack.CanRedo());
  EXPECT_EQ(stack.UndoCount(), 1u);
}

// The mirror case: command 1 undoes normally and waits for redo, then its Redo answers 1. It goes
// to neither list, so both ends up empty although the step answers 0.
TEST_F(CmdStackFixture, ACommandThatFailsToRedoIsDroppedButTheStepAnswersZero) {
  auto failing = Cmd(1);
  failing->redo_result = 1;
  ASSERT_EQ(stack.Execute(std::move(failing)), 0u);
  stack.Undo();

  log.clear();
  EXPECT_EQ(stack.Redo(), 0u);
  EXPECT_EQ(log, (Log{"redo1", "~1"}));
  EXPECT_FALSE(stack.CanUndo());
  EXPECT_FALSE(stack.CanRedo());
}

// Redo is cleared after Do has succeeded, not before. Command 2 fails, is released and passes its
// 1 on to the caller, while command 1 can still be redone.
TEST_F(CmdStackFixture, ACommandThatDoesNotApplyLeavesTheHistoryAlone) {
  ExecuteOk(1);
  stack.Undo();
  auto failing = Cmd(2);
  failing->do_result = 1;
  log.clear();
  EXPECT_EQ(stack.Execute(std::move(failing)), 1u);
  EXPECT_EQ(log, (Log{"do2", "~2"}));
  EXPECT_EQ(stack.RedoCount(), 1u);
}

// An answer of 1 from Execute does not prove that nothing happened: Do ran and succeeded, but the
// command was not kept. Because it is not pushed, the redo list survives as well.
TEST_F(CmdStackFixture, ACommandWithoutHistoryRunsButAnswersOne) {
  ExecuteOk(1);
  stack.Undo();
  auto fading = Cmd(2);
  fading->undoable = false;
  log.clear();
  EXPECT_EQ(stack.Execute(std::move(fading)), 1u);
  EXPECT_EQ(log, (Log{"do2", "~2"}));
  EXPECT_FALSE(stack.CanUndo());
  EXPECT_EQ(stack.RedoCount(), 1u);
}

// IsModified follows the position in the history, not whether anything ever ran: one command sets
// it, and undoing that command returns to the start and resets it. Before Clear, command 1 is on
// the undo list and command 2 on the redo list.
TEST_F(CmdStackFixture, PositionCounterAndClear) {
  EXPECT_FALSE(stack.IsModified());
  ExecuteOk(1);
  EXPECT_TRUE(stack.IsModified());
  stack.Undo();
  EXPECT_FALSE(stack.IsModified());
  stack.Redo();
  EXPECT_TRUE(stack.IsModified());
  ExecuteOk(2);
  stack.Undo();

  log.clear();
  // Clear releases the commands without undoing them, as the log holds no "undo" entry. The
  // position it leaves behind counts as the new unmodified start, even though command 1 is still
  // applied.
  EXPECT_EQ(stack.Clear(), 0u);
  EXPECT_EQ(log, (Log{"~2", "~1"}));  // redo list first
  EXPECT_FALSE(stack.IsModified());
  EXPECT_FALSE(stack.CanUndo());
  EXPECT_FALSE(stack.CanRedo());
}

// Setting the limit releases nothing by itself. The seventh command makes seven entries, and that
// one push trims them down to 2 + 1 = 3, so a single push can drop several commands.
TEST_F(CmdStackFixture, LoweringTheLimitTrimsAtTheNextPush) {
  for (int id = 1; id <= 6; ++id) ExecuteOk(id);
  stack.SetDepthLimit(2);
  EXPECT_EQ(stack.UndoCount(), 6u);
  ExecuteOk(7);
  EXPECT_EQ(stack.UndoCount(), 3u);
}

// ---- Document commands ------------------------------------------------------------------------

class DocCmdFixture : public DocFixture {
 protected:
  // A stamped object of owner, not yet on any page.
  CAnnoRefPtr<CTestObj> NewObj(uint32_t id, uint32_t owner = kLocalUser) {
    // These tests hand objects straight to the commands, so the owner, document and page are
    // stamped here. The id is set last, so the object ends up with the id that was passed in.
    CAnnoRefPtr<CTestObj> object = MakeObj(owner, id);
    object->SetOwner(owner, doc.GetDocId(), doc.CurrentPageId());
    object->SetObjId(id);
    return object;
  }

  template <typename Cmd>
  uint32_t Run(CAnnoObj* subject, uint32_t user = kLocalUser) {
    // The document takes ownership of the command. The result has the meaning of the stack's
    // Execute, so 1 can also come from a command that ran but is not kept.
    return doc.ExecuteCommand(std::make_unique<Cmd>(doc, subject, user, doc.CurrentPageId()));
  }

  // A group of the current page's live objects owned (or not owned) by user.
  CAnnoRefPtr<CAnnoObjs> Owned(uint32_t user, bool owned) {
    // With owned false the comparison is turned round: Owned(kLocalUser, false) gathers everybody
    // else's objects. Removed members are left out, so that undoing a removal does not bring back
    // what was gone before it.
    auto group = MakeAnnoRef<CAnnoObjs>();
    doc.CurrentPage()->Objects()->ForEachMember([&](CAnnoObj& member) {
      if (!member.IsRemoved() && (member.OwnerUserId() == user) == owned) group->AddObj(&member);
    });
    return group;
  }
};

// Undo marks the object as removed and redo lifts the mark from the same object. That is why redo
// reports kRestoreObj and not a second kAddObj.
TEST_F(DocCmdFixture, AddObjReportsAndIsUndoneAndRedone) {
  auto object = NewObj(1);
  ASSERT_EQ(Run<CAnnoDocCmdAddAnnoObj>(object.Get()), 0u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kAddObj});
  EXPECT_EQ(remote.events[0].object, object.Get());
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 1u);

  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_TRUE(object->IsRemoved());
  EXPECT_EQ(doc.Redo(), 0u);
  EXPECT_FALSE(object->IsRemoved());
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kAddObj, Kind::kRemoveObj, Kind::kRestoreObj}));
  EXPECT_EQ(local.Kinds(), remote.Kinds());
}

// Only the first run is silent. Undo reports a removal to the remote views although they never got
// an add for this object from the command.
TEST_F(DocCmdFixture, CreateAddsSilentlyButUndoReports) {
  auto object = NewObj(1);
  ASSERT_EQ(Run<CAnnoDocCmdCreateAnnoObj>(object.Get()), 0u);
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 1u);
  EXPECT_TRUE(remote.events.empty());
  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemoveObj});
}

TEST_F(DocCmdFixture, AnUndoWithNothingLeftToChangeDropsTheCommand) {
  auto object = NewObj(1);
  ASSERT_EQ(Run<CAnnoDocCmdAddAnnoObj>(object.Get()), 0u);
  // Someone else removed it meanwhile.
  tagAnnoDocEvent removal = Event(object.Get(), true);
  uint32_t count = 0;
  // Called on the document directly, the removal makes no history entry. A count of 1 shows that
  // the object was still live, so the Undo below really finds nothing to change. The command then
  // fails and the stack drops it, yet the step answers 0.
  ASSERT_EQ(doc.RemoveObj(removal, count), 0u);
  ASSERT_EQ(count, 1u);

  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
}

TEST_F(DocCmdFixture, AFadingStrokeIsAddedAndReportedButLeavesNothingToUndo) {
  auto stroke = NewObj(1);
  auto command =
      std::make_unique<CAnnoDocCmdAddAnnoObj>(doc, stroke.Get(), kLocalUser, doc.CurrentPageId());
  // Must be set before the command is moved into the document. The answer below is then 1 although
  // the stroke is on the page and has been reported.
  command->SetUndoable(false);
  EXPECT_EQ(doc.ExecuteCommand(std::move(command)), 1u);
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 1u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kAddObj});
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(DocCmdFixture, RemoveObjIsUndoneByRestore) {
  auto object = AddPlain(kLocalUser, 1);
  Forget();
  ASSERT_EQ(Run<CAnnoDocCmdRemoveAnnoObj>(object.Get()), 0u);
  EXPECT_TRUE(object->IsRemoved());
  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_FALSE(object->IsRemoved());
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kRemoveObj, Kind::kRestoreObj}));
  // Removing what is not on the page does not apply.
  auto gone = NewObj(404);
  EXPECT_EQ(Run<CAnnoDocCmdRemoveAnnoObj>(gone.Get()), 1u);
}

TEST_F(DocCmdFixture, ChangeTakesTheEditOverAndPutsTransformAndTextBack) {
  auto object = AddPlain(kLocalUser, 1);
  // The last two numbers are tx and ty, so the edit is a plain shift by 40 and 30 from the
  // identity.
  const tagAnnoTransform before{1, 0, 0, 1, 0, 0};
  const tagAnnoTransform moved{1, 0, 0, 1, 40, 30};
  auto line_before = MakeLine(2, 0x0000FF, 1.0f);
  auto line_after = MakeLine(6, 0x00FF00, 0.5f);
  auto frame_before = MakeFrame({u"old"});
  auto frame_after = MakeFrame({u"new"});
  // The old formats have to be on the object before the recorder replaces them; they are what undo
  // later reports as line_before and frame_before.
  object->SetLineFormat(line_before.Get());
  object->SetTextFrame(frame_before.Get());
  // What a tool does while it edits.
  object->CmdHandler().MarkModified(MakeAnnoRef<CAnnoTransform>(moved).Get());
  object->CmdHandler().ReplaceLineFormat(line_after.Get());
  object->CmdHandler().ReplaceTextFrame(frame_after.Get());
  Forget();

  auto command = std::make_unique<CAnnoDocCmdChangeAnnoObj>(doc, object.Get(), kLocalUser,
                                                            doc.CurrentPageId());
  // The raw pointer stays valid after the move because the command was kept in the history, which
  // the 0 from ExecuteCommand confirms.
  CAnnoDocCmdChangeAnnoObj* change = command.get();
  ASSERT_EQ(doc.ExecuteCommand(std::move(command)), 0u);
  EXPECT_EQ(change->ChangeMask(), CAnnoDocCmdChangeAnnoObj::kChangedTransform |
                                      CAnnoDocCmdChangeAnnoObj::kChangedLine |
                                      CAnnoDocCmdChangeAnnoObj::kChangedTextFrame);
  EXPECT_EQ(object->StateFlags() & (CAnnoObj::kStateTransformChanged |
                                    CAnnoObj::kStateLineChanged | CAnnoObj::kStateTextChanged),
            0u);  // the page committed the recorder
  ASSERT_EQ(remote.Kinds(), Kinds{Kind::kChangeObj});
  EXPECT_EQ(remote.events[0].line_format, line_after.Get());
  EXPECT_EQ(remote.events[0].text_frame, frame_after.Get());
  EXPECT_EQ(remote.events[0].fill_format, nullptr);

  Forget();
  // Undo works in two ways: it writes the transform and the text frame back into the object
  // itself, but passes the old line format along in the event alone.
  ASSERT_EQ(doc.Undo(), 0u);
  EXPECT_EQ(object->Transform()->Matrix().tx, before.tx);
  EXPECT_EQ(object->Transform()->Matrix().ty, before.ty);
  EXPECT_EQ(object->TextFrame(), frame_before.Get());
  EXPECT_EQ(object->LineFormat(), line_after.Get());  // formats are the views' to apply
  ASSERT_EQ(remote.Kinds(), Kinds{Kind::kUndoChangeObj});
  EXPECT_EQ(remote.events[0].line_format, line_before.Get());
  EXPECT_EQ(remote.events[0].text_frame, frame_before.Get());

  Forget();
  ASSERT_EQ(doc.Redo(), 0u);
  EXPECT_EQ(object->Transform()->Matrix().tx, moved.tx);
  EXPECT_EQ(object->Transform()->Matrix().ty, moved.ty);
  EXPECT_EQ(object->TextFrame(), frame_after.Get());
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRedoChangeObj});
  // Redo writes the matrix without leaving a recorded edit behind, so a later change command would
  // not pick it up as new.
  EXPECT_EQ(object->StateFlags() & CAnnoObj::kStateTransformChanged, 0u);
}

TEST_F(DocCmdFixture, ChangingAGroupPutsEveryMembersTransformBack) {
  auto first = AddPlain(kLocalUser, 1);
  auto second = AddPlain(kLocalUser, 2);
  auto group = MakeAnnoRef<CAnnoObjs>();
  group->AddObj(first.Get());
  group->AddObj(second.Get());
  // Both members start at the identity, so scaling by 2 with the offsets 10 and 20 gives each of
  // them a = 2, tx = 10 and ty = 20.
  group->CmdHandler().ScaleFromKept(10.0f, 20.0f, 2.0f, 2.0f);
  ASSERT_EQ(first->Transform()->Matrix().tx, 10.0f);

  ASSERT_EQ(Run<CAnnoDocCmdChangeAnnoObj>(group.Get()), 0u);
  // The edit goes on after the command took it over: the history must not follow.
  tagAnnoTransform later = first->Transform()->Matrix();
  later.tx = 999.0f;
  // Writes past the recorder, into the live transform. Undo must give 0 and redo 10, never 999,
  // which holds only if the command keeps matrices of its own and not a reference to this
  // transform.
  first->Transform()->SetMatrix(later);

  ASSERT_EQ(doc.Undo(), 0u);
  for (const CTestObj* member : {first.Get(), second.Get()}) {
    EXPECT_EQ(member->Transform()->Matrix().tx, 0.0f);
    EXPECT_EQ(member->Transform()->Matrix().a, 1.0f);
  }
  ASSERT_EQ(doc.Redo(), 0u);
  for (const CTestObj* member : {first.Get(), second.Get()}) {
    EXPECT_EQ(member->Transform()->Matrix().tx, 10.0f);
    EXPECT_EQ(member->Transform()->Matrix().ty, 20.0f);
    EXPECT_EQ(member->Transform()->Matrix().a, 2.0f);
  }
}

TEST_F(DocCmdFixture, RemovingOthersTakesTheirObjectsAndArrowsButUndoReturnsOnlyObjects) {
  auto mine = AddPlain(kLocalUser, 1);
  auto theirs = AddPlain(kOtherUser, 2);
  auto my_arrow = MakeArrow(kLocalUser, 3);
  auto their_arrow = MakeArrow(kOtherUser, 4);
  // Both arrows visible at once: put straight into the collection (AddArrow would hide one).
  doc.CurrentPage()->Arrows()->AddObj(my_arrow.Get());
  doc.CurrentPage()->Arrows()->AddObj(their_arrow.Get());
  Forget();

  // The group holds objects, not arrows; the command finds the other users' arrows on the page by
  // itself and reports both in one event. The group is a temporary, so the command must hold on to
  // it for the undo below.
  ASSERT_EQ(Run<CAnnoDocCmdRemoveOthersAnnoObj>(Owned(kLocalUser, false).Get()), 0u);
  EXPECT_TRUE(theirs->IsRemoved());
  EXPECT_FALSE(mine->IsRemoved());
  EXPECT_TRUE(their_arrow->IsRemoved());
  EXPECT_FALSE(my_arrow->IsRemoved());
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemoveOthersObj});

  Forget();
  ASSERT_EQ(doc.Undo(), 0u);
  EXPECT_FALSE(theirs->IsRemoved());
  EXPECT_TRUE(their_arrow->IsRemoved());
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRestoreOthersObj});
}

TEST_F(DocCmdFixture, RemovingOthersCountsTheirHiddenArrowsForTheReportButKeepsNoHistory) {
  auto mine = AddPlain(kLocalUser, 1);
  auto their_arrow = MakeArrow(kOtherUser, 4);
  doc.CurrentPage()->Arrows()->AddObj(their_arrow.Get());
  uint32_t hidden = 0;
  // The arrow stays in the collection, marked as removed. The count of 1 confirms that it was live
  // until now.
  doc.CurrentPage()->Arrows()->RemoveObj(their_arrow.Get(), hidden);
  ASSERT_EQ(hidden, 1u);
  Forget();

  // Nobody else's object is there: the command fails and is not kept, but the arrow of another
  // user, hidden already, still counts for the report.
  EXPECT_EQ(Run<CAnnoDocCmdRemoveOthersAnnoObj>(Owned(kLocalUser, false).Get()), 1u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemoveOthersObj});
  EXPECT_FALSE(mine->IsRemoved());
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(doc.CurrentPage()->Arrows()->LiveCount(), 0u);
}

TEST_F(DocCmdFixture, RemovingAllTakesEveryObjectAndArrow) {
  auto mine = AddPlain(kLocalUser, 1);
  auto theirs = AddPlain(kOtherUser, 2);
  auto arrow = MakeArrow(kOtherUser, 3);
  tagAnnoDocEvent event = Event(arrow.Get());
  doc.AddArrow(event);
  Forget();

  auto all = doc.CurrentPage()->Objects()->LiveSnapshot();
  // Run directly, the command covers the arrow in its single kRemoveAllObj event. Through
  // DoCommand the arrow gets a kRemoveArrow event of its own first.
  ASSERT_EQ(Run<CAnnoDocCmdRemoveAllAnnoObj>(all.Get()), 0u);
  EXPECT_TRUE(mine->IsRemoved());
  EXPECT_TRUE(theirs->IsRemoved());
  EXPECT_TRUE(arrow->IsRemoved());
  EXPECT_TRUE(doc.CurrentPage()->IsEmpty());
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemoveAllObj});

  ASSERT_EQ(doc.Undo(), 0u);
  EXPECT_FALSE(mine->IsRemoved());
  EXPECT_FALSE(theirs->IsRemoved());
  EXPECT_TRUE(arrow->IsRemoved());
  EXPECT_EQ(remote.events.back().kind, Kind::kRestoreAllObj);
}

// The group is empty and the command still answers 0 and is kept, unlike the other removals, which
// fail when there is nothing to take. Undo and redo just send the matching events.
TEST_F(DocCmdFixture, TheHostsRemovalOnlyReports) {
  auto object = AddPlain(kOtherUser, 1);
  Forget();
  auto empty = MakeAnnoRef<CAnnoObjs>();
  ASSERT_EQ(Run<CAnnoDocCmdRemoveAllAnnoObjByHost>(empty.Get()), 0u);
  EXPECT_FALSE(object->IsRemoved());
  ASSERT_EQ(doc.Undo(), 0u);
  ASSERT_EQ(doc.Redo(), 0u);
  EXPECT_FALSE(object->IsRemoved());
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kRemoveAllObjByHost, Kind::kRestoreAllObjByHost,
                                   Kind::kRemoveAllObjByHost}));
}

TEST_F(DocCmdFixture, RemovingAUsersObjectsIsUndoneAndAnEmptyRemovalKeepsNoHistory) {
  auto theirs = AddPlain(kOtherUser, 1);
  ASSERT_EQ(Run<CAnnoDocCmdRemoveUserAnnoObj>(Owned(kOtherUser, true).Get(), kOtherUser), 0u);
  EXPECT_TRUE(theirs->IsRemoved());
  ASSERT_EQ(doc.Undo(), 0u);
  EXPECT_FALSE(theirs->IsRemoved());
  // The undo has left one command waiting for redo, which is what the failing command below could
  // have cleared.
  ASSERT_TRUE(doc.CanRedo());

  auto nobody = MakeAnnoRef<CAnnoObjs>();
  EXPECT_EQ(Run<CAnnoDocCmdRemoveUserAnnoObj>(nobody.Get(), 0x9999), 1u);
  EXPECT_TRUE(doc.CanRedo());  // a command that did not apply clears nothing
}

}  // namespace
