#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// An owning list of row frames made at run time. The rows stand on a
// parent control, one below the other, and go with the list.
class TFrameList
{
public:
  // Makes one frame of the list's kind on the given owner.
  using TFrameClass = std::function<QWidget *(QWidget *aOwner)>;

  TFrameList(QWidget *aParent, TFrameClass aClassRef);
  virtual ~TFrameList();
  TFrameList(const TFrameList &) = delete;
  TFrameList &operator=(const TFrameList &) = delete;

  // A frame of the list's kind on the parent, named "frmFrameRow" and the
  // counter; not yet in the list.
  QWidget *NewFrame();
  // A new frame at the end of the list, below the parent's other rows;
  // its index, or -1 without a parent.
  int AppendFrame();
  void FreeRows();

  int Count() const { return int(fFrames.size()); }
  QWidget *Frame(int aIndex) const { return fFrames.value(aIndex); }
  QWidget *Parent() const { return fParent; }
  // Rows added later stand on the new parent (the property rows are split
  // over two columns this way).
  void SetParent(QWidget *aParent) { fParent = aParent; }

protected:
  QPointer<QWidget> fParent;
  TFrameClass fClassRef;
  int fCompName = 0;
  QList<QPointer<QWidget>> fFrames;
};
