// The program's main block: the subsystems register their screens, dialogs and data modules in
// the form factory, then the start-up runs (single instance, start-up objects, login on the
// main window's first activation, event loop).
#include "documents/documents_forms.h"
#include "foundation/ljufnger_texto.h"
#include "logistics/logistics_forms.h"
#include "lookups/ljflcpar.h"
#include "platform/data/databasewait.h"
#include "platform/localtime.h"
#include "platform/report/report.h"
#include "platform/sysutils.h"
#include "platform/widgets/plaintextlabels.h"
#include "platform/widgets/typedspinbox.h"
#include "platform/widgets/waitnotice.h"
#include "pricing/pricing_forms.h"
#include "products/products_forms.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ljinicio.h"
#include "shipping/shipping_forms.h"
#include "stock/stock_forms.h"
#include <QApplication>
#include <QString>

int main(int argc, char **argv)
{
    UseSystemTimeZoneFile();
    TAplicacao app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lojara"));
    // dates and numbers the Brazilian way on any machine
    UseBrazilianFormats();
    // what is typed into a spin box read as a field reads it
    ReadTypedNumbersInSpinBoxes();
    // labels show names and descriptions read from the database as they stand, never as markup
    UsePlainTextLabels();
    RegistraFormulariosShell();
    RegistraFormulariosLocalizadores();
    RegisterShippingForms();
    RegisterLogisticsForms();
    RegisterDocumentsForms();
    RegisterStockForms();
    RegisterProductsForms();
    RegisterPricingForms();
    RegisterPurchasingForms();
    // a statement of the window waiting past a second shows the wait cursor and the seconds
    SetDatabaseWaitNotice(ShowDatabaseWait);
    // rich-text columns (observations) print as their text
    report::SetRichTextConverter([](const QString &rtf) { return ConverteRTFTexto(rtf); });
    return ExecutaPrograma();
}
