/*
 * Looks for open-inventory conflicts of a condition and tells the user about them. The check fills
 * the data module's query; an empty result means true, with nothing shown. Otherwise the rows go
 * to a modal read-only grid or the first one goes into a message, and the caller gets false.
 */
#include "stock/ljfinvab.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdinvab.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// The dialog shows the caller's query and does not close or delete it, so the query must outlive
// the window.
TfrmInventarioAberto::TfrmInventarioAberto(Query *conflitos, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmInventarioAberto"_s);
    setWindowTitle(u"Inventários Abertos"_s);
    auto *l = new QVBoxLayout(this);
    auto *painel = new QLabel(u"Os produtos abaixo já possuem inventários abertos."_s, this);
    painel->setObjectName(u"pnTitulo"_s);
    l->addWidget(painel);
    auto *grade = new DBGrid(this);
    grade->setObjectName(u"gdInventarios"_s);
    grade->SetDataSet(conflitos);
    grade->SetSelected({u"INVENTARIO\t13\tInventário\tT"_s, u"REFERENCIA\t20\tReferência\tT"_s,
                        u"PRODUTO\t83\tProduto\tT"_s});
    grade->SetReadOnly(true);
    l->addWidget(grade);
    auto *fecha = new QPushButton(u"&Fechar"_s, this);
    fecha->setObjectName(u"btFechar"_s);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(fecha, 0, Qt::AlignRight);
    resize(900, 400);
}

bool VerificaInventarioAberto(const QString &condicao, bool lista, int limite)
{
    TdmInventarioAberto proprio;
    // The shared data module is used when there is one, else the local one. Both outlive the
    // dialog below, which reads their query.
    TdmInventarioAberto &dm = dmInventarioAberto && dmInventarioAberto != &proprio ? *dmInventarioAberto : proprio;
    dm.AbreConflitos(condicao, FilialTrabalho, limite);
    Query &q = *dm.qrInventario;
    if (q.IsEmpty())
        return true;
    if (lista) {
        TfrmInventarioAberto janela(&q);
        ExecModal(janela);
    } else {
        q.First();
        ExibeMensagem(u"Este produto está no inventário ["_s + q.FieldByName(u"INVENTARIO"_s).AsString()
                          + u"] que esta em aberto!"_s,
                      u"Atenção"_s, TipoMensagem::Erro);
    }
    return false;
}
