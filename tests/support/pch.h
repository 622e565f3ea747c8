// Precompiled header of the test programs.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtSql>
#include <QtTest>
#include <gtest/gtest.h>
#include "support/qt_print.h"
#include <functional>
#include <memory>
#include <vector>
#endif
