// The rows a statement returns on a connection, for tests that compare what was written.
#pragma once
#include "platform/data/connection.h"

#include <QString>
#include <QStringList>

// Each row as its columns' text joined by '|', in the statement's order.
QStringList LinhasSql(Connection &conexao, const QString &sql);
