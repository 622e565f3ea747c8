// The purchase suggestion's OK menu and print: "Salvar" only puts the rows into the order,
// "Salvar e Imprimir" also prints them, in the general view or per branch, with the built-in
// layout ("Padrão") or a layout file of the view's folder. The choice lasts for the program's
// run; a plain OK repeats it. The print comes after the rows went into the order, so a print
// that fails is told as a warning and the rows stay in the order.
#include "purchasing/ljfsgcom.h"
#include "ui_ljfsgcom.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/waitcursor.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljfrsuge.h"
#include "purchasing/ljusugcom_impressao.h"
#include "purchasing/ljusugcom_sql.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QString>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

bool TFrmsugcom::Imprime = false;
QString TFrmsugcom::VisaoEscolhida;
QString TFrmsugcom::LayoutEscolhido;

namespace {

const QString kVisaoGeral = u"VisaoGeral"_s;
const QString kVisaoPorFilial = u"VisaoPorFilial"_s;
const QString kEntradaGeral = u"VisaoGeral=\\SUGVIGER"_s;
const QString kEntradaPorFilial = u"VisaoPorFilial=\\SUGVIFIL"_s;
const int kImagemSalva = 93;
const int kImagemImprime = 33;

} // namespace

void TFrmsugcom::criaMenuPrincipal()
{
    btMenuOK = new QToolButton(this);
    btMenuOK->setObjectName(u"btMenuOK"_s);
    btMenuOK->setToolTip(u"Salvar ou Salvar e Imprimir"_s);
    btMenuOK->setPopupMode(QToolButton::InstantPopup);
    btMenuOK->setArrowType(Qt::DownArrow);
    ui->layRodape->insertWidget(ui->layRodape->indexOf(ui->btOK) + 1, btMenuOK);

    auto *menu = new TRBPopupMenu(btMenuOK);
    PopupMenuPrincipal = menu;
    menu->setObjectName(u"PopupMenuPrincipal"_s);
    menu->SetRBIniVar(u"Sugestao"_s);
    // the layouts' base folder read by a query the menu owns: the menu closes it when it goes,
    // which may be after the main window's own configuration query is gone
    auto *cfg = new Query(&dm_->Conexao(), menu);
    cfg->SQL().SetText(u"SELECT RBPATH FROM TT_CFG"_s);
    menu->SetDataSource(cfg);
    menu->DataField = u"RBPATH"_s;
    menu->RBList = {kEntradaGeral, kEntradaPorFilial};

    QAction *salva = menu->addAction(u"Salvar"_s);
    salva->setObjectName(u"MenuSalva"_s);
    salva->setCheckable(true);
    connect(salva, &QAction::triggered, this, [this] { MenuSalvaClick(); });
    auto *subImprime = new QMenu(u"Salvar e Imprimir"_s, menu);
    subImprime->setObjectName(u"MenuSalvaImprime_itens"_s);
    QAction *salvaImprime = menu->addMenu(subImprime);
    salvaImprime->setObjectName(u"MenuSalvaImprime"_s);
    salvaImprime->setCheckable(true);
    salvaImprime->setVisible(true);
    const struct {
        const QString &visao;
        const char *titulo, *padrao;
    } visoes[] = {{kVisaoPorFilial, "Visão por Filial", "PadraoFilial"}, {kVisaoGeral, "Visão Geral", "PadraoGeral"}};
    for (const auto &v : visoes) {
        auto *sub = new QMenu(QString::fromUtf8(v.titulo), subImprime);
        sub->setObjectName(v.visao + u"_itens"_s);
        subImprime->addMenu(sub)->setObjectName(v.visao);
        QAction *padrao = sub->addAction(u"Padrão"_s);
        padrao->setObjectName(QString::fromLatin1(v.padrao));
        const QString visao = v.visao;
        connect(padrao, &QAction::triggered, this, [this, visao] { MenuSalvaImprimeClick(visao); });
    }
    // a layout file works as "Padrão" of the view it is listed under
    menu->OnRBEventItem = [this](TRBMenuItem *item) {
        const auto *sub = qobject_cast<QMenu *>(item->parent());
        const QString visao = sub ? sub->menuAction()->objectName() : QString();
        MenuSalvaImprimeClick(visao, PopupMenuPrincipal->ArquivoSelecionado);
    };
    connect(menu, &QMenu::aboutToShow, this, [salva, salvaImprime] {
        salva->setText(u"Salvar"_s);
        salva->setChecked(!Imprime);
        salvaImprime->setChecked(Imprime);
    });
    btMenuOK->setMenu(menu);
    ui->btOK->setIcon(QIcon(SharedImages::Picture(Imprime ? kImagemImprime : kImagemSalva, 16)));
}

void TFrmsugcom::MenuSalvaClick()
{
    Imprime = false;
    ui->btOK->setIcon(QIcon(SharedImages::Picture(kImagemSalva, 16)));
    Confirmar();
}

void TFrmsugcom::MenuSalvaImprimeClick(const QString &visao, const QString &layout)
{
    Imprime = true;
    VisaoEscolhida = visao;
    LayoutEscolhido = layout;
    ui->btOK->setIcon(QIcon(SharedImages::Picture(kImagemImprime, 16)));
    Confirmar();
}

void TFrmsugcom::ImprimeSugestao()
{
    try {
        imprime();
    } catch (const EDatabaseError &e) {
        std::unique_ptr<TfrmMsgDBError> proprio;
        TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
        if (!formulario) {
            proprio = std::make_unique<TfrmMsgDBError>(this);
            formulario = proprio.get();
        }
        formulario->TrataExcecao(this, e, sugcom::kImpressaoFalhou);
    } catch (const std::exception &e) {
        ExibeMensagem(sugcom::kImpressaoFalhou + ExceptionText(e), u"Aviso"_s, TipoMensagem::Aviso);
    }
}

void TFrmsugcom::imprime()
{
    const bool porFilial = VisaoEscolhida == kVisaoPorFilial;
    Query &sugFilial = *dm_->qrSugFilial;
    // the per-branch rows are closed however the print ends
    struct Fecha {
        Query &q;
        bool fecha;
        ~Fecha()
        {
            if (fecha)
                q.Close();
        }
    } fecha{sugFilial, porFilial};
    std::unique_ptr<TFRMRELATORIOS> visualizador;
    {
        WaitCursor espera;
        if (porFilial) {
            TConfiguracaoSugestao cfg = *configuracao_;
            cfg.necessidadeEmpresa = true;
            sugFilial.Close();
            MontaSQLSugestao(sugFilial, cfg);
            PlanoSugestao plano(dm_->Conexao(), cfg);
            plano.PreparaFiguras();
            sugFilial.Open();
        } else {
            dm_->qrDim_Pesquisa->First();
        }
        const QString filtro = MontaTextoFiltros(*this);
        const QString modelo = CaminhoRelatorio(porFilial ? kEntradaPorFilial : kEntradaGeral, LayoutEscolhido);
        TDmsugcom *d = dm_;
        visualizador = std::make_unique<TFRMRELATORIOS>(
            nullptr, [d] { return static_cast<TFormRelatorio *>(new TfrmReportSugestao(*d)); }, frmReportSugestao,
            porFilial ? u"rpSugestao2"_s : u"rpSugestao"_s, porFilial ? u"dsSugestao2"_s : u"dsSugestao"_s, modelo, filtro,
            configuracao_->filfor, configuracao_->codfor, QString(), QString(), QString(), false, true, QString());
    }
    ExecModal(*visualizador);
}
