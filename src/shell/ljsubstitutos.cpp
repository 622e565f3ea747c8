/*
 * Builds placeholder screens, dialogs and data modules, each showing or holding just enough to
 * take the place of a named class. Every placeholder gets two dynamic properties, and
 * NomeClasseObjeto and EhSubstituto read them back from a plain QObject pointer. CriaSubstituto
 * chooses between module and dialog by class name, while RegistraTelasSubstitutas puts a creator
 * in the form factory for each table row whose component has none. That registration has to come
 * after the real screens are registered, or it would find their names still free. Screens and
 * dialogs copy the global hand-over values when they are shown.
 */
#include "shell/ljsubstitutos.h"

#include "foundation/ljufnger_formularios.h"
#include "shell/ljfabricaformularios.h"

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const char *const kPropriedadeClasse = "Classe";
const char *const kPropriedadeSubstituto = "Substituto";

// Takes one snapshot of the global hand-over values. exibida separates "shown with empty values"
// from "never shown", since a default ValoresRecebidos has the same empty strings.
ValoresRecebidos leValores()
{
    ValoresRecebidos v;
    v.exibida = true;
    v.referencia = ReferenciaHistorico();
    v.notaFilial = NotaConsultaFilial();
    v.notaSerie = NotaConsultaSerie();
    v.notaECF = NotaConsultaECF();
    v.notaNumero = NotaConsultaNumero();
    return v;
}

// Drops one leading capital T: "TfrmSenha" gives "frmSenha" and "TDUMMY" gives "DUMMY". A name
// that starts otherwise comes back unchanged.
QString instancia(const QString &classe)
{
    return classe.startsWith(u'T') ? classe.mid(1) : classe;
}

QLabel *mensagem(QWidget *parent)
{
    QLabel *rotulo = new QLabel(kTextoNaoDisponivel, parent);
    rotulo->setObjectName(u"lbNaoDisponivel"_s);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setWordWrap(true);
    return rotulo;
}

// Captions of the start-up dialogs and data modules not built yet.
const QHash<QString, QString> &titulos()
{
    // Built once, on the first call. The lookup is case-sensitive, so a key must keep the exact
    // spelling of its class, as in "TFrmBuscaProdRef" or "Tfrmlccla"; a near miss falls back to
    // the instance name in TituloSubstituto.
    static const QHash<QString, QString> t{
        {u"TfrmSenha"_s, u"Inicialização"_s},
        {u"TfrmConexaoSemBde"_s, u"Dados de Conexão"_s},
        {u"TfrmRelacaoEmails"_s, u"Relação de E-mails"_s},
        {u"TfrmBuscaPedidos"_s, u"Busca de Pedidos"_s},
        {u"TFrmBuscaProdRef"_s, u"Busca de Produtos por Referência"_s},
        {u"TfrmGrupoNf"_s, u"Grupo de Notas Fiscais"_s},
        {u"TfrmAcaoPro"_s, u"Ação sobre Produtos"_s},
        {u"TfrmColetor"_s, u"Coletor de Dados"_s},
        {u"TfrmLocalizaNF"_s, u"Localizar Nota Fiscal"_s},
        {u"TfrmImpLan"_s, u"Impressão de Lançamentos"_s},
        {u"TfrmVisualisaLctosFinanceiros"_s, u"Lançamentos Financeiros"_s},
        {u"TfrmParcela"_s, u"Parcelas"_s},
        {u"TfrmAtualizaFinanc"_s, u"Atualização do Financeiro"_s},
        {u"TfrmMensagemConfirmacao"_s, u"Confirmação"_s},
        {u"TfrmAtualizaIFC"_s, u"Atualização de Preços"_s},
        {u"TrelHisMov"_s, u"Relatório de Movimentação"_s},
        {u"Tfrmlccla"_s, u"Localizar Classificação"_s},
        {u"TFrmAchaSimilar"_s, u"Localizar Similares"_s},
        {u"TfrmAchaGra"_s, u"Localizar Item de Grade"_s},
        {u"TfrmAchaRef"_s, u"Localizar Referência"_s},
        {u"TfrmAchaPar"_s, u"Localizar Parceiro"_s},
        {u"TfrmAchaCom"_s, u"Localizar Compra"_s},
        {u"TfrmAchaPed"_s, u"Localizar Pedido"_s},
        {u"TfrmAchaPro"_s, u"Localizar Produto"_s},
        {u"TfrmAchaRecProduto"_s, u"Localizar Recepção"_s},
        {u"TfrmAchaInv"_s, u"Localizar Inventário"_s},
        {u"TfrmAchaRomaneio"_s, u"Localizar Romaneio"_s},
        {u"TfrmAchaVen"_s, u"Localizar Venda"_s},
        {u"TfrmDigitacaoAtacado"_s, u"Digitação de Atacado"_s},
        {u"TfrmDuplicaProduto"_s, u"Duplicar Produto"_s},
        {u"TfrmReplicaGrade"_s, u"Replicar Grade"_s},
        {u"TfrmAchaOrd"_s, u"Localizar DAV"_s},
        {u"TfrmAchaLot"_s, u"Localizar Lote"_s},
    };
    return t;
}

} // namespace

QString NomeClasseObjeto(const QObject *objeto)
{
    // A null object gives an empty name, so callers may pass the result of a failed search.
    if (!objeto)
        return QString();
    // property() returns an invalid QVariant when "Classe" was never set; only then does the C++
    // class name count.
    const QVariant classe = objeto->property(kPropriedadeClasse);
    return classe.isValid() ? classe.toString() : QString::fromLatin1(objeto->metaObject()->className());
}

// Null gives false, and so does an object without the property, because an invalid QVariant
// converts to false.
bool EhSubstituto(const QObject *objeto) { return objeto && objeto->property(kPropriedadeSubstituto).toBool(); }

TModuloSubstituto::TModuloSubstituto(const QString &classe, QObject *parent) : QObject(parent)
{
    setObjectName(instancia(classe));
    setProperty(kPropriedadeClasse, classe);
    setProperty(kPropriedadeSubstituto, true);
}

TTelaSubstituta::TTelaSubstituta(const QString &classe, const QString &componente, const QString &titulo,
                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(componente);
    setProperty(kPropriedadeClasse, classe);
    setProperty(kPropriedadeSubstituto, true);
    setWindowTitle(titulo);
    // Closing the screen deletes it, so a pointer kept by an opener dangles afterwards unless it
    // is a QPointer. TDialogoSubstituto does not set this attribute and survives being closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mensagem(this));
    resize(420, 160);
}

void TTelaSubstituta::showEvent(QShowEvent *event)
{
    // Read at show time, not in the constructor, so values defined between creation and showing
    // are included. A later show overwrites the earlier snapshot.
    recebidos_ = leValores();
    QWidget::showEvent(event);
}

TSeparacaoMerSubstituta::TSeparacaoMerSubstituta(QWidget *parent)
    : TTelaSubstituta(u"TfrmSeparacaoMer"_s, u"frmSeparacaoMer"_s, u"Separação de Mercadorias"_s, parent)
{
}

TDialogoSubstituto::TDialogoSubstituto(const QString &classe, const QString &componente, const QString &titulo,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(componente);
    setProperty(kPropriedadeClasse, classe);
    setProperty(kPropriedadeSubstituto, true);
    setWindowTitle(titulo);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mensagem(this));
    auto *fechar = new QPushButton(u"Fechar"_s, this);
    fechar->setObjectName(u"btFechar"_s);
    // reject() hides the dialog without deleting it, so the same object can be shown again.
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(fechar, 0, Qt::AlignRight);
    resize(420, 160);
}

void TDialogoSubstituto::showEvent(QShowEvent *event)
{
    recebidos_ = leValores();
    QDialog::showEvent(event);
}

QString TituloSubstituto(const QString &classe)
{
    // The table of screens opened by name wins, then the start-up captions, and last the instance
    // name: "TfrmVolume" gives "Montagem de Volumes", "TfrmAchaLot" gives "Localizar Lote", and an
    // unlisted "TfrmXyz" gives "frmXyz".
    for (const TelaPorNome &tela : TelasPorNome())
        if (classe == QLatin1String(tela.classe))
            return QString::fromUtf8(tela.titulo);
    return titulos().value(classe, instancia(classe));
}

QObject *CriaSubstituto(const QString &classe, QObject *owner)
{
    const QString prefixo = classe.left(3);
    // The prefix test ignores case, so "Tdm", "TDm" and "TDM" all give a module. "TDUMMY" needs
    // its own test because its first three letters are "TDU".
    if (prefixo.compare(u"Tdm"_s, Qt::CaseInsensitive) == 0 || classe == u"TDUMMY"_s)
        return new TModuloSubstituto(classe, owner);
    // A QDialog can only have a widget as parent. With any other owner, or none, the dialog is
    // created without a parent and the caller has to free it.
    QWidget *parent = owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr;
    return new TDialogoSubstituto(classe, instancia(classe), TituloSubstituto(classe), parent);
}

const QList<TelaPorNome> &TelasPorNome()
{
    // Class and component names are plain ASCII and are read as Latin-1, but the captions hold
    // accented letters and must go through fromUtf8.
    static const QList<TelaPorNome> telas{
        {"TfrmSeparacaoMer", "frmSeparacaoMer", "Separação de Mercadorias"},
        {"TfrmVolume", "frmVolume", "Montagem de Volumes"},
        {"TfrmRomaneio", "frmRomaneio", "Romaneio de Cargas"},
        {"TfrmCTMontagem", "frmCTMontagem", "Controle de Montagem"},
        {"TfrmEtiquetasProd", "frmEtiquetasProd", "Etiquetas"},
        {"TfrmHistoricoOrcamento", "frmHistoricoOrcamento", "Movimentação de DAV"},
        {"TfrmImpAut", "frmImpAut", "Impressão Automática de DAV"},
        {"TFrmConNot", "FrmConNot", "Manutenção de Notas Fiscais"},
        {"TfrmLogisticaEntrega", "frmLogisticaEntrega", "Distribuição de Carga"},
        {"TfrmConteudoCarga", "frmConteudoCarga", "Conteúdo de Carga"},
        {"TfrmEfetivaEntregaFutura", "frmEfetivaEntregaFutura", "Entrega Futura"},
        {"TfrmIMPCAR", "frmIMPCAR", "Impressão de Conteúdo de Cargas"},
        {"TFrmLcto", "FrmLcto", "Lançamento no Estoque"},
        {"TFrmhismov", "Frmhismov", "Movimentação"},
        {"TfrmInventario", "frmInventario", "Inventário"},
        {"TfrmSalEst", "frmSalEst", "Saldo"},
        {"TFrmhispro", "Frmhispro", "Histórico"},
        {"TfrmProduto", "frmProduto", "Cadastro"},
        {"TfrmFmcPre", "frmFmcPre", "Formação de preço pelo custo"},
        {"TfrmPedCompra", "frmPedCompra", "Registro de Pedidos"},
        {"TfrmRecProduto", "frmRecProduto", "Recepção"},
    };
    return telas;
}

void RegistraTelasSubstitutas()
{
    for (const TelaPorNome &tela : TelasPorNome()) {
        const QString componente = QString::fromLatin1(tela.componente);
        if (FormularioRegistrado(componente))
            continue;
        const QString classe = QString::fromLatin1(tela.classe);
        const QString titulo = QString::fromUtf8(tela.titulo);
        // The strings are captured by value because the creator runs long after this loop and its
        // locals are gone.
        RegistraFormulario(componente, [classe, componente, titulo](QWidget *parent) {
            return new TTelaSubstituta(classe, componente, titulo, parent);
        });
    }
}
