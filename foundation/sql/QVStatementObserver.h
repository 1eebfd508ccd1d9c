#pragma once

#include <QString>
#include <functional>

class TQVADOConnection;

// For tests and benchmarks that look at what an engine is asked: the
// observer sees the text of every statement a query sends on the
// connection, before it runs. One observer per connection; an empty
// function removes it. Costs nothing while no connection has one. A null
// connection observes every connection that has none of its own, for
// steps that make their connections themselves (opening a database).
void QVSetStatementObserver(const TQVADOConnection *aCon, std::function<void(const QString &aStatement)> aObserver);
