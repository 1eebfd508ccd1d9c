/*
 * Keeps a list of the opportunity grids that exist, joined in the constructor and left in the
 * destructor, so that ReleaseAll can make each drop its connection. Create asks the lists host for
 * a grid.
 */
#include "OppGridView.h"

#include "IQVListsHost.h"

#include <QList>

namespace
{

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
  for (TQVOppGridView *view : std::as_const(liveViews()))
    view->ReleaseConnection();
}

TQVOppGridView *TQVOppGridView::Create(QWidget *aParent)
{
  IQVListsHost *host = QVListsHost();
  return host ? host->CreateOppGridView(aParent) : nullptr;
}
