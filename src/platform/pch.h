// Precompiled header: only the headers most sources include, so that it stays small enough that
// loading it costs less than it saves. Every source still includes what it uses.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
