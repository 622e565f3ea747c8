/*
 * Fills the form factory with the product area's screens and data modules, each under a text name
 * with a lambda that builds it on demand. Duplication and replication add their own entries.
 */
#include "products/products_forms.h"

#include "products/ljdcdncm.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "products/ljfdupro.h"
#include "products/ljfedihtml.h"
#include "products/ljfrepgra.h"
#include "shell/ljfabricaformularios.h"
#include <QObject>
#include <QWidget>

using namespace Qt::StringLiterals;

void RegisterProductsForms()
{
    RegistraObjeto(u"dmProduto"_s, [](QObject *owner) { return new TdmProduto(owner); });
    RegistraFormulario(u"frmProduto"_s, [](QWidget *parent) {
        auto *form = new TfrmProduto(parent);
        // FormCreate and FormShow run outside the constructor, so if either throws the finished
        // form must be deleted here before the exception goes on.
        try {
            form->FormCreate();
            form->FormShow();
        } catch (...) {
            delete form;
            throw;
        }
        return form;
    });
    RegistraFormulariosDuplicacao();
    RegistraFormulariosReplicacao();
    RegistraFormulario(u"frmEditorHTML"_s, [](QWidget *parent) { return new TfrmEditorHTML(parent); });
    RegistraObjeto(u"dmNCM"_s, [](QObject *owner) { return new TdmNCM(owner); });
}
