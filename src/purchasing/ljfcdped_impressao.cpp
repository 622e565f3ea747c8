// The OK button's menu of the order screen and the print of the saved order: "Salva" saves,
// "Salva e Imprime" saves and prints with the built-in layout ("Padrão") or a layout file of
// the folder "PEDIDOS" (or of the work branch's own folder, "Filial"); the choice holds for
// every later OK of the program's run. The order is printed after its save was committed, so
// a print that fails leaves the order saved and says just that.
#include "purchasing/ljfcdped.h"
#include "ui_ljfcdped.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/waitcursor.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfrpedi.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/rbpopmen.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

QString TfrmPedCompra::LayoutEscolhido;

const QString TfrmPedCompra::kPedidoGravadoSemImpressao =
    u"O pedido foi gravado, mas não pôde ser impresso.\r\n"_s;

namespace {

const QString kPastaPedidos = u"PEDIDOS"_s;
const QString kEntradaSalvaImprime = u"MenuItemSalvaImprime"_s;
const QString kOrdemItens = u"ORDER BY IPE.ORDITE"_s;
const QString kOrdemEntrega = u"ORDER BY IPE.FILENT,IPE.ORDITE"_s;

QAction *item(QMenu *menu, const char *nome)
{
    return menu->findChild<QAction *>(QString::fromLatin1(nome));
}

} // namespace

void TfrmPedCompra::criaMenuPrincipal()
{
    auto *menu = new TRBPopupMenu(ui->btOk);
    PopupMenuPrincipal = menu;
    menu->setObjectName(u"PopupMenuPrincipal"_s);
    // the layouts' base folder read by a query the menu owns: the menu closes it when it goes,
    // which may be after the main window's own configuration query is gone
    auto *cfg = new Query(&dm_->Conexao(), menu);
    cfg->SQL().SetText(u"SELECT RBPATH FROM TT_CFG"_s);
    menu->SetDataSource(cfg);
    menu->DataField = u"RBPATH"_s;
    menu->RBList = {kEntradaSalvaImprime + u'=' + kPastaPedidos,
                    u"MenuFilial="_s + kPastaPedidos + u'\\' + FilialTrabalho};

    QAction *salva = menu->addAction(u"Salva"_s);
    salva->setObjectName(u"MenuItemSalva"_s);
    salva->setCheckable(true);
    connect(salva, &QAction::triggered, this, [this] { MenuItemSalvaClick(); });

    auto *subSalvaImprime = new QMenu(u"Salva e Imprime"_s, menu);
    subSalvaImprime->setObjectName(u"MenuItemSalvaImprime_itens"_s);
    QAction *salvaImprime = menu->addMenu(subSalvaImprime);
    salvaImprime->setObjectName(kEntradaSalvaImprime);
    salvaImprime->setCheckable(true);

    QAction *padrao = subSalvaImprime->addAction(u"Padrão"_s);
    padrao->setObjectName(u"MenuPadrao"_s);
    connect(padrao, &QAction::triggered, this, [this] { MenuPadraoClick(); });

    auto *subFilial = new QMenu(u"Relatórios da Filial "_s + FilialTrabalho, menu);
    subFilial->setObjectName(u"MenuFilial_itens"_s);
    QAction *filial = subSalvaImprime->addMenu(subFilial);
    filial->setObjectName(u"MenuFilial"_s);

    menu->OnRBEventItem = [this](TRBMenuItem *) { MenuPadraoClick(PopupMenuPrincipal->ArquivoSelecionado); };
    ui->btOk->setMenu(menu);
    // the folders are made now (the branch's one too) and their layout files listed
    menu->AtualizaMenu();
    marcaMenuPrincipal();
}

void TfrmPedCompra::marcaMenuPrincipal()
{
    if (!PopupMenuPrincipal)
        return;
    if (QAction *a = item(PopupMenuPrincipal, "MenuItemSalva"))
        a->setChecked(!ImprimeAoSalvar);
    if (QAction *a = item(PopupMenuPrincipal, "MenuItemSalvaImprime"))
        a->setChecked(ImprimeAoSalvar);
}

void TfrmPedCompra::MenuItemSalvaClick()
{
    ImprimeAoSalvar = false;
    LayoutEscolhido.clear();
    marcaMenuPrincipal();
    btOkClick();
}

void TfrmPedCompra::MenuPadraoClick(const QString &layout)
{
    ImprimeAoSalvar = true;
    LayoutEscolhido = layout;
    marcaMenuPrincipal();
    btOkClick();
}

bool TfrmPedCompra::ImprimePedido()
{
    TdmPedCompra &d = *dm_;
    Query &itens = *d.Item;
    const ParametrosItens parametros = DefineParametrosItens();
    const QString filfor = d.Pedido->FieldByName(u"FILFOR"_s).AsString();
    const QString codfor = d.Pedido->FieldByName(u"CODFOR"_s).AsString();

    // the items in the order of their delivery branch while printing, in item order again
    // however the print ends
    const auto reabreItens = [&](const QString &de, const QString &para) {
        QString sql = itens.SQL().Text();
        sql.replace(de, para);
        itens.SQL().SetText(sql);
        d.AbreItens(parametros);
    };
    struct Controles {
        QList<Query *> conjuntos;
        explicit Controles(QList<Query *> c) : conjuntos(std::move(c))
        {
            for (Query *q : conjuntos)
                q->DisableControls();
        }
        ~Controles()
        {
            for (Query *q : conjuntos)
                q->EnableControls();
        }
    };
    const auto voltaOrdem = [&] {
        reabreItens(kOrdemEntrega, kOrdemItens);
        FormataCamposItem(itens);
        acoes_->ProtegeCamposItem(true);
    };

    try {
        try {
            {
                WaitCursor espera;
                reabreItens(kOrdemItens, kOrdemEntrega);
            }
            Controles controles({d.Item, d.Condicoes, d.Pedido});
            ImprimePedidoCompra(d, CaminhoRelatorio(kEntradaSalvaImprime + u'=' + kPastaPedidos, LayoutEscolhido),
                                filfor, codfor);
        } catch (...) {
            voltaOrdem();
            throw;
        }
        voltaOrdem();
        return true;
    } catch (const EDatabaseError &e) {
        std::unique_ptr<TfrmMsgDBError> proprio;
        TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
        if (!formulario) {
            proprio = std::make_unique<TfrmMsgDBError>(this);
            formulario = proprio.get();
        }
        formulario->TrataExcecao(this, e, kPedidoGravadoSemImpressao);
    } catch (const std::exception &e) {
        ExibeMensagem(kPedidoGravadoSemImpressao + ExceptionText(e), u"Aviso"_s, TipoMensagem::Aviso);
    }
    return false;
}
