// Precompiled header of the test programs: the program's own set, GoogleTest, Qt's test helpers and
// GoogleTest's printers of Qt values (so a failure shows readable text), which every test source
// thereby sees.
#pragma once
#ifdef __cplusplus
#include "platform/pch.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>
#include "support/qt_print.h"
#endif
