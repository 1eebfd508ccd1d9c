/*
 * Keeps a list of the living grid views so that all of them can be told to release their
 * connections at once, and creates views through a factory set from outside; until then Create
 * returns nullptr.
 */
#include "OppGridView.h"

#include <QList>

namespace
{

TQVOppGridView::TFactory &factory()
{
  static TQVOppGridView::TFactory f;
  return f;
}

QList<TQVOppGridView *> &liveViews()
{
  static QList<TQVOppGridView *> views;
  return views;
}

} // namespace

TQVOppGridView::TQVOppGridView(QWidget *aParent) : QWidget(aParent)
{
  liveViews() << this;
}

TQVOppGridView::~TQVOppGridView()
{
  liveViews().removeAll(this);
}

void TQVOppGridView::ReleaseAll()
{
  // ReleaseConnection must not create or destroy a view, since that would change the list during
  // the walk.
  for (TQVOppGridView *view : std::as_const(liveViews()))
    view->ReleaseConnection();
}

void TQVOppGridView::SetFactory(TFactory aFactory)
{
  factory() = std::move(aFactory);
}

TQVOppGridView *TQVOppGridView::Create(QWidget *aParent)
{
  return factory() ? factory()(aParent) : nullptr;
}
