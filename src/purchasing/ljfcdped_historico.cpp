// The items grid's history columns: the six months of sales with their total, average and
// stock turnover, and the last purchase with its price, orders, supplier, stock and payments,
// each set shown or hidden by a toggle button of the items toolbar.
#include "purchasing/ljfcdped.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "purchasing/ljdcdped.h"
#include "ui_ljfcdped.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

struct ColunaHistorico {
    const char *campo;
    int largura;
    const char *titulo;   // empty for a month's column
};

const ColunaHistorico kColunasVendas[] = {
    {"VENDA1", 10, ""}, {"VENDA2", 10, ""}, {"VENDA3", 10, ""}, {"VENDA4", 10, ""}, {"VENDA5", 10, ""},
    {"VENDA6", 10, ""}, {"TOTVEN", 10, "Total de~Vendas"}, {"MEDVEN", 10, "Média de~Vendas"},
    {"GIREST", 10, "Giro de~Estoque"},
};

const ColunaHistorico kColunasCompras[] = {
    {"PRECOM", 9, "Último~Preço"},       {"DATCOM", 10, "Última~Compra"},   {"OLDNUMPED", 8, "Pedido"},
    {"OLDQTDCOM", 10, "Quantidade"},     {"NOMFOR", 30, "Fornecedor"},      {"QTDEST", 10, "Saldo~Estoque"},
    {"RESERV", 10, "Reserva~Atual"},     {"SALREA", 10, "Saldo~Real"},      {"DOCUME", 15, "Última~Compra"},
    {"DOCPAG", 10, "Forma~Pagamentos"},  {"PAGAMENTOS", 10, "Pagamentos"},
};

// Shows (ligar) or hides a set of columns at the end of the grid; the month columns titled by
// the six months before the server's month.
template <size_t N>
void AlternaColunas(DBGrid *grade, const ColunaHistorico (&colunas)[N], bool ligar)
{
    QStringList nomes;
    for (const ColunaHistorico &c : colunas)
        nomes << AjustaNomeBanco(QString::fromLatin1(c.campo)).toUpper();
    QStringList lista;
    for (const QString &entrada : grade->Selected())
        if (!nomes.contains(GridColumn::FromText(entrada).fieldName.toUpper()))
            lista << entrada;
    if (ligar) {
        const QStringList meses = TitulosMesesVendas(DataHoraServidor());
        int mes = 0;
        for (const ColunaHistorico &c : colunas) {
            GridColumn coluna;
            coluna.fieldName = AjustaNomeBanco(QString::fromLatin1(c.campo));
            coluna.width = c.largura;
            if (*c.titulo) {
                coluna.title = QString::fromUtf8(c.titulo);
            } else {
                ++mes;
                coluna.title = meses.value(mes - 1, u"a %1 Meses"_s.arg(mes));
            }
            coluna.readOnly = false;
            lista << coluna.ToText();
        }
    }
    grade->SetSelected(lista);
}

// The button's set of columns shown when it was up, hidden when it was down, with the screen's
// painting held and the wait cursor meanwhile; the button and its hint follow.
template <size_t N>
void AlternaHistorico(QWidget *tela, DBGrid *grade, QToolButton *botao, const ColunaHistorico (&colunas)[N],
                      const QString &dicaLigado, const QString &dicaDesligado)
{
    WaitCursor espera;
    struct Pintura {
        QWidget *tela;
        ~Pintura() { tela->setUpdatesEnabled(true); }
    } pintura{tela};
    tela->setUpdatesEnabled(false);
    const bool ligar = !botao->isChecked();
    AlternaColunas(grade, colunas, ligar);
    botao->setToolTip(ligar ? dicaLigado : dicaDesligado);
    botao->setChecked(ligar);
}

} // namespace

void TfrmPedCompra::ligaHistorico()
{
    auto *barra = qobject_cast<QBoxLayout *>(ui->tbItens->layout());
    const auto botao = [this, barra](const QString &nome, const QString &texto, const QString &dica) {
        auto *b = new QToolButton(ui->tbItens);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(dica);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (barra)
            barra->addWidget(b);
        return b;
    };
    bt_MostrarVendas_ = botao(u"bt_MostrarVendas"_s, u"Vendas"_s, u"Ativa exibição de dados de venda e giro de estoque"_s);
    bt_MostrarCompras_ = botao(u"bt_MostrarCompras"_s, u"Compras"_s, u"Ativa exibição de dados de compra"_s);
    // the button's own toggle is undone: the handler sets it as the columns end up
    connect(bt_MostrarVendas_, &QToolButton::clicked, this, [this] {
        bt_MostrarVendas_->setChecked(!bt_MostrarVendas_->isChecked());
        bt_MostrarVendasClick();
    });
    connect(bt_MostrarCompras_, &QToolButton::clicked, this, [this] {
        bt_MostrarCompras_->setChecked(!bt_MostrarCompras_->isChecked());
        bt_MostrarComprasClick();
    });
}

void TfrmPedCompra::bt_MostrarVendasClick()
{
    Acao acao(*this);
    try {
        AlternaHistorico(this, ui->DBGridItens, bt_MostrarVendas_, kColunasVendas,
                         u"Desativa exibição de dados de venda e giro de estoque"_s,
                         u"Ativa exibição de dados de venda e giro de estoque"_s);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

void TfrmPedCompra::bt_MostrarComprasClick()
{
    Acao acao(*this);
    try {
        AlternaHistorico(this, ui->DBGridItens, bt_MostrarCompras_, kColunasCompras,
                         u"Desativa exibição de dados de compra"_s, u"Ativa exibição de dados de compra"_s);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}
