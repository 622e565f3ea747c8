/*
 * Lets the user search for products, tick some of them and copy a chosen set of colour and size
 * items to the ticked ones. Replica turns the items into SQL text and runs the dialog, and showing
 * it loads the filters through prepara. The dialog then alternates between two states set by
 * defineEstado: filters open, or results open. Pesquisa moves from the first to the second by
 * filling qr_Pro, whose VIRTUAL field holds the ticks, and CancelaResultado moves back. Confirma
 * gathers the ticked keys, looks for conflicts and executes the commands, and the dialog is
 * accepted only when it returns true.
 */
#include "products/ljfrepgra.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "products/ljdrepgra.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljinicio.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
// Section and key under which the price option is remembered: hideEvent writes it and prepara
// reads it back.
const QString kSecao = u"REPLICA_GRADE"_s;
const QString kChave = u"PRECO_CUSTO"_s;

// A field that keeps what is typed in upper case.
QLineEdit *CampoMaiusculo(QWidget *pai, const QString &nome, int tamanho)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    // textEdited fires for typing and not for setText, so the correction below does not call this
    // handler again. For the same reason, text set by code is not changed to upper case.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo != texto) {
            // setText sends the cursor to the end, so its place is kept and restored. Otherwise
            // typing a letter in the middle of a word would make the cursor jump.
            const int cursor = e->cursorPosition();
            e->setText(maiusculo);
            e->setCursorPosition(cursor);
        }
    });
    return e;
}

QComboBox *Combo(QWidget *pai, const QString &nome)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    // Starts disabled because its check box starts unticked; liga enables it when the box is
    // ticked.
    c->setEnabled(false);
    return c;
}

}  // namespace

TfrmReplicaGrade::TfrmReplicaGrade(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmReplicaGrade"_s);
    setWindowTitle(u"Replicar Grade"_s);
    resize(980, 520);
    // An application-wide data module is used when one is found under this name. Otherwise the
    // dialog creates its own on the shared database and owns it as a child.
    if (auto *registrado = qobject_cast<TdmReplicaGrade *>(LocalizaObjetoAplicacao(u"dmReplicaGrade"_s)))
        dm_ = registrado;
    else
        dm_ = new TdmReplicaGrade(SharedDatabase(), this);

    auto *principal = new QHBoxLayout(this);

    // left: the filters
    auto *esquerda = new QVBoxLayout;
    pcFiltros = new QTabWidget(this);
    pcFiltros->setObjectName(u"pcFiltros"_s);
    tsGeral = new QWidget;
    tsGeral->setObjectName(u"tsGeral"_s);
    auto *geral = new QVBoxLayout(tsGeral);

    gbNome = new QGroupBox(u"Nome do produto:"_s, tsGeral);
    auto *nome = new QGridLayout(gbNome);
    edNomeInicia = CampoMaiusculo(gbNome, u"edNomeInicia"_s, 30);
    edNomeContem = CampoMaiusculo(gbNome, u"edNomeContem"_s, 30);
    nome->addWidget(new QLabel(u"Inicia com"_s, gbNome), 0, 0);
    nome->addWidget(edNomeInicia, 0, 1);
    nome->addWidget(new QLabel(u"Contém"_s, gbNome), 1, 0);
    nome->addWidget(edNomeContem, 1, 1);
    geral->addWidget(gbNome);

    gbReferencia = new QGroupBox(u"Referência:"_s, tsGeral);
    auto *referencia = new QHBoxLayout(gbReferencia);
    ckBasica = new QCheckBox(u"Básica"_s, gbReferencia);
    ckBasica->setObjectName(u"ckBasica"_s);
    edReferencia = CampoMaiusculo(gbReferencia, u"edReferencia"_s, 15);
    // Stays closed until ckBasica is ticked, which modoReferencia handles.
    edReferencia->setEnabled(false);
    referencia->addWidget(ckBasica);
    referencia->addWidget(edReferencia, 1);
    geral->addWidget(gbReferencia);

    gbMarca = new QGroupBox(u"Marca:"_s, tsGeral);
    auto *marca = new QGridLayout(gbMarca);
    edMarcaInicia = CampoMaiusculo(gbMarca, u"edMarcaInicia"_s, 30);
    edMarcaContem = CampoMaiusculo(gbMarca, u"edMarcaContem"_s, 30);
    marca->addWidget(new QLabel(u"Inicia com"_s, gbMarca), 0, 0);
    marca->addWidget(edMarcaInicia, 0, 1);
    marca->addWidget(new QLabel(u"Contém"_s, gbMarca), 1, 0);
    marca->addWidget(edMarcaContem, 1, 1);
    geral->addWidget(gbMarca);

    gbSituacao = new QGroupBox(u"Situação:"_s, tsGeral);
    auto *situacao = new QHBoxLayout(gbSituacao);
    rbTodos = new QRadioButton(u"Todos"_s, gbSituacao);
    rbTodos->setObjectName(u"rbTodos"_s);
    rbAtivos = new QRadioButton(u"Ativos "_s, gbSituacao);
    rbAtivos->setObjectName(u"rbAtivos"_s);
    rbDesativados = new QRadioButton(u"Desativados"_s, gbSituacao);
    rbDesativados->setObjectName(u"rbDesativados"_s);
    rbTodos->setChecked(true);
    for (QRadioButton *r : {rbTodos, rbAtivos, rbDesativados})
        situacao->addWidget(r);
    geral->addWidget(gbSituacao);
    geral->addStretch();
    pcFiltros->addTab(tsGeral, u"&Geral"_s);

    tsOutros = new QWidget;
    tsOutros->setObjectName(u"tsOutros"_s);
    auto *outros = new QVBoxLayout(tsOutros);
    gbOutros = new QGroupBox(u"&Outros filtros:"_s, tsOutros);
    auto *grade = new QGridLayout(gbOutros);
    int linha = 0;
    // Ties a check box to its fields. Unticking disables the fields and also empties them, so an
    // old value does not come back when the box is ticked again. The field list is captured by
    // value because the handler outlives this constructor.
    auto liga = [this](QCheckBox *marcador, const QList<QWidget *> &campos) {
        connect(marcador, &QCheckBox::toggled, this, [campos](bool ligado) {
            for (QWidget *w : campos) {
                w->setEnabled(ligado);
                w->setBackgroundRole(ligado ? QPalette::Base : QPalette::Window);
                if (!ligado) {
                    if (auto *c = qobject_cast<QComboBox *>(w))
                        c->setCurrentIndex(-1);
                    else if (auto *e = qobject_cast<QLineEdit *>(w))
                        e->clear();
                }
            }
        });
    };
    ckProdutor = new QCheckBox(u"Produtor"_s, gbOutros);
    ckProdutor->setObjectName(u"ckProdutor"_s);
    cbFilProdutor = Combo(gbOutros, u"cbFilProdutor"_s);
    edProdutor = CampoMaiusculo(gbOutros, u"edProdutor"_s, 6);
    edProdutor->setEnabled(false);
    grade->addWidget(ckProdutor, linha, 0);
    grade->addWidget(cbFilProdutor, linha, 1);
    // The row counter advances in the last widget of each row. A row with a new widget added after
    // this one would need the increment moved to it.
    grade->addWidget(edProdutor, linha++, 2);
    liga(ckProdutor, {cbFilProdutor, edProdutor});
    ckClasse = new QCheckBox(u"Classe"_s, gbOutros);
    ckClasse->setObjectName(u"ckClasse"_s);
    cbFilClasse = Combo(gbOutros, u"cbFilClasse"_s);
    edClasse = CampoMaiusculo(gbOutros, u"edClasse"_s, 10);
    edClasse->setEnabled(false);
    grade->addWidget(ckClasse, linha, 0);
    grade->addWidget(cbFilClasse, linha, 1);
    grade->addWidget(edClasse, linha++, 2);
    liga(ckClasse, {cbFilClasse, edClasse});
    ckDepartamento = new QCheckBox(u"Departamento"_s, gbOutros);
    ckDepartamento->setObjectName(u"ckDepartamento"_s);
    cbDepartamento = Combo(gbOutros, u"cbDepartamento"_s);
    grade->addWidget(ckDepartamento, linha, 0);
    grade->addWidget(cbDepartamento, linha++, 1, 1, 2);
    liga(ckDepartamento, {cbDepartamento});
    // Array positions run from 0 to 3 while object names run from ckClasse1 to ckClasse4. The
    // boxes get no caption here, as prepara takes the captions from the configuration.
    for (int i = 0; i < 4; ++i) {
        ckClasses[i] = new QCheckBox(gbOutros);
        ckClasses[i]->setObjectName(u"ckClasse%1"_s.arg(i + 1));
        cbClasses[i] = Combo(gbOutros, u"cbClasse%1"_s.arg(i + 1));
        grade->addWidget(ckClasses[i], linha, 0);
        grade->addWidget(cbClasses[i], linha++, 1, 1, 2);
        liga(ckClasses[i], {cbClasses[i]});
    }
    outros->addWidget(gbOutros);
    outros->addStretch();
    pcFiltros->addTab(tsOutros, u"Outros &Filtros"_s);
    esquerda->addWidget(pcFiltros, 1);
    btPesquisar = new QPushButton(u"&Pesquisar"_s, this);
    btPesquisar->setObjectName(u"btPesquisar"_s);
    esquerda->addWidget(btPesquisar);
    principal->addLayout(esquerda);

    // right: the products found
    auto *direita = new QVBoxLayout;
    auto *ferramentas = new QHBoxLayout;
    // Creates the button straight into the member passed by reference and places it after the
    // earlier ones, so the order of the calls is the order on screen.
    auto ferramenta = [&](QToolButton *&botao, const QString &nomeBotao, const QString &dica, auto acao) {
        botao = new QToolButton(this);
        botao->setObjectName(nomeBotao);
        botao->setToolTip(dica);
        botao->setText(dica);
        connect(botao, &QToolButton::clicked, this, acao);
        ferramentas->addWidget(botao);
    };
    ferramenta(btInverter, u"btInverter"_s, u"Inverter a seleção"_s, &TfrmReplicaGrade::InverteSelecao);
    ferramenta(btMarcar, u"btMarcar"_s, u"Marcar todas"_s, &TfrmReplicaGrade::MarcaTodas);
    ferramenta(btDesmarcar, u"btDesmarcar"_s, u"Desmarcar todas"_s, &TfrmReplicaGrade::DesmarcaTodas);
    ferramentas->addStretch();
    direita->addLayout(ferramentas);
    grPro = new DBGrid(this);
    grPro->setObjectName(u"grPro"_s);
    direita->addWidget(grPro, 1);
    auto *rodape = new QHBoxLayout;
    lbPreco = new QLabel(u"Preço no destino:"_s, this);
    cbPreco = new QComboBox(this);
    cbPreco->setObjectName(u"cbPreco"_s);
    // The order of these items is fixed: the index is what the settings file stores and what
    // Confirma casts to PrecoReplica. Reordering them would change the meaning of both.
    cbPreco->addItems({u"Mesmo da Origem"_s, u"Menor no Destino"_s, u"Não Replicar"_s});
    lbPreco->setBuddy(cbPreco);
    rodape->addWidget(lbPreco);
    rodape->addWidget(cbPreco);
    rodape->addStretch();
    btCancelar = new QPushButton(u"&Cancelar"_s, this);
    btCancelar->setObjectName(u"btCancelar"_s);
    btOK = new QPushButton(u"   O&K"_s, this);
    btOK->setObjectName(u"btOK"_s);
    rodape->addWidget(btCancelar);
    rodape->addWidget(btOK);
    direita->addLayout(rodape);
    principal->addLayout(direita, 1);

    // Never shown and in no layout; it only collects the text that running the commands produces.
    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(u"mmLog"_s);
    mmLog->setVisible(false);

    connect(ckBasica, &QCheckBox::toggled, this, &TfrmReplicaGrade::modoReferencia);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmReplicaGrade::Pesquisa);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmReplicaGrade::CancelaResultado);
    // A false result from Confirma keeps the dialog open, so the user can change the ticks or the
    // price option and try again.
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (Confirma())
            accept();
    });
    // Has to follow the creation of all the widgets, because it enables or disables nearly every
    // group of them.
    defineEstado(false);
    // Installed on the application, so key presses are seen before any widget handles them. The
    // price is that events from other windows arrive too, which is why eventFilter checks the
    // window.
    qApp->installEventFilter(this);
}

TfrmReplicaGrade::~TfrmReplicaGrade()
{
    // The application outlives this dialog, so the filter is taken off here.
    qApp->removeEventFilter(this);
}

// Turns each item, four fields separated by semicolons, into two texts: the full key for tupla_
// and just colour and size for pares_. The item "01;123;002;5" gives a tuple of 01, "123" padded
// on the left to five characters, 2 and 5, and the pair (2,5). Lines with fewer than four fields
// are skipped.
bool TfrmReplicaGrade::Replica(const QString &codgra, const QStringList &itens)
{
    codgra_ = codgra;
    QStringList tuplas, pares;
    for (const QString &linha : itens) {
        const QStringList campos = linha.split(u';');
        if (campos.size() < 4)
            continue;
        // Going through a number drops leading zeros and keeps anything but digits and a sign out
        // of the SQL text, where these values stand unquoted. Text that is not a number becomes 0.
        const QString codcor = QString::number(campos[2].trimmed().toInt());
        const QString codtam = QString::number(campos[3].trimmed().toInt());
        tuplas << u"("_s + QuotedStr(campos[0]) + u","_s + QuotedStr(campos[1].trimmed().rightJustified(5, u' ')) + u","_s
                      + codcor + u","_s + codtam + u")"_s;
        pares << u"("_s + codcor + u","_s + codtam + u")"_s;
    }
    tupla_ = tuplas.join(u","_s);
    pares_ = pares.join(u","_s);
    mmLog->clear();
    return ExecModal(*this) == QDialog::Accepted;
}

bool TfrmReplicaGrade::EstadoResultado() const { return resultado_; }

void TfrmReplicaGrade::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on showing and not in the constructor, so a dialog used again gets fresh lists and
    // returns to the filter state.
    prepara();
}

// Both accepting and cancelling hide the dialog, so the price option is remembered either way.
void TfrmReplicaGrade::hideEvent(QHideEvent *event)
{
    try {
        IniFile(ArquivoIni()).WriteInteger(kSecao, kChave, cbPreco->currentIndex());
    } catch (const std::exception &) {
        // a settings file that cannot be written keeps the previous choice
    }
    QDialog::hideEvent(event);
}

// Loads captions, lists and the remembered price option. A failure in the captions stops the rest
// and returns false, while a failure in the lists is reported and the work goes on.
bool TfrmReplicaGrade::prepara()
{
    try {
        Query *cfg = dm_->qr_Cfg;
        cfg->Close();
        cfg->Open();
        for (int i = 0; i < 4; ++i) {
            // The first four columns of the configuration row name the four class filters. A blank
            // name, or no row at all, leaves that filter disabled.
            const QString titulo = cfg->IsEmpty() ? QString() : cfg->Fields(i).AsString().trimmed();
            ckClasses[i]->setText(titulo);
            ckClasses[i]->setEnabled(!titulo.isEmpty());
        }
        cfg->Close();
    } catch (const std::exception &) {
        ExibeMensagem(u"Não foi possível preparar os filtros"_s, u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    // Drops the results of an earlier opening before the filter state is set, so no old rows stay
    // behind it.
    dm_->qr_Pro->Close();
    defineEstado(false);
    try {
        PreencheComboDominio(cbFilProdutor, 31);
        PreencheComboDominio(cbFilClasse, 31);
        PreencheComboDominio(cbDepartamento, 4);
        // Here the loop index is also the number of the list to load, so combo 0 takes list 0 and
        // combo 3 takes list 3.
        for (int i = 0; i < 4; ++i)
            PreencheComboDominio(cbClasses[i], i);
        // The caption given in the constructor remains when no name is configured.
        const QString classe = dm_->NomeClassificacao();
        if (!classe.isEmpty())
            ckClasse->setText(classe);
    } catch (const std::exception &erro) {
        ExibeMensagem(ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
    }
    // A missing setting and one out of range both end as 2, "Não Replicar". A stored 7, for
    // example, fails the count check and selects item 2.
    const int opcao = IniFile(ArquivoIni()).ReadInteger(kSecao, kChave, 2);
    cbPreco->setCurrentIndex(opcao >= 0 && opcao < cbPreco->count() ? opcao : 2);
    return true;
}

// Switches the two halves of the dialog against each other: filters and search button on one side,
// grid, selection, price, OK and cancel on the other. Exactly one half is enabled, and eventFilter
// reads resultado_ to know which.
void TfrmReplicaGrade::defineEstado(bool resultado)
{
    resultado_ = resultado;
    for (QWidget *w : std::initializer_list<QWidget *>{pcFiltros, btPesquisar})
        w->setEnabled(!resultado);
    for (QWidget *w : std::initializer_list<QWidget *>{grPro, btInverter, btMarcar, btDesmarcar, lbPreco, cbPreco, btOK,
                                                       btCancelar})
        w->setEnabled(resultado);
    if (!resultado)
        pcFiltros->setCurrentWidget(tsGeral);
}

// Searching by basic reference shuts the name and brand groups and hides the other filters. The
// situation group stays available.
void TfrmReplicaGrade::modoReferencia(bool ligado)
{
    // Enabled before the focus is set below, because a disabled widget does not take the focus.
    edReferencia->setEnabled(ligado);
    gbOutros->setVisible(!ligado);
    gbNome->setEnabled(!ligado);
    gbMarca->setEnabled(!ligado);
    if (ligado)
        edReferencia->setFocus();
}

// Returns false always, so a caller that reports failure can show the warning and leave in a
// single statement.
bool TfrmReplicaGrade::aviso(const QString &texto, QWidget *foco)
{
    ExibeMensagem(texto, kAviso, TipoMensagem::Aviso);
    if (foco)
        foco->setFocus();
    return false;
}

// Works in three steps: check that the filters are complete and narrow enough, copy them into a
// FiltroReplica, then run the search and set up the grid. The dialog changes to the result state
// only at the very end, so any earlier return leaves the filters open as the user left them.
void TfrmReplicaGrade::Pesquisa()
{
    const bool produtor = ckProdutor->isChecked(), classe = ckClasse->isChecked();
    const QString filProdutor = ValorComboDominio(cbFilProdutor), codProdutor = edProdutor->text().trimmed();
    const QString filClasse = ValorComboDominio(cbFilClasse), codClasse = edClasse->text().trimmed();
    // Becomes true once a complete filter is found, tried in this order: reference, producer,
    // class, the four class lists. It spares the user the slow search question further down.
    bool decidido = false;
    if (ckBasica->isChecked()) {
        if (edReferencia->text().trimmed().isEmpty()) {
            pcFiltros->setCurrentWidget(tsGeral);
            aviso(u"Informe o código da referência básica do produto"_s, edReferencia);
            return;
        }
        decidido = true;
    }
    if (!decidido && produtor) {
        // Both the combo and the code are needed. The focus goes to the combo if that is the empty
        // one, otherwise to the code.
        if (filProdutor.isEmpty() || codProdutor.isEmpty()) {
            pcFiltros->setCurrentWidget(tsOutros);
            aviso(u"Informe o produtor"_s, filProdutor.isEmpty() ? static_cast<QWidget *>(cbFilProdutor) : edProdutor);
            return;
        }
        decidido = true;
    }
    if (!decidido && classe) {
        if (filClasse.isEmpty() || codClasse.isEmpty()) {
            pcFiltros->setCurrentWidget(tsOutros);
            aviso(u"Informe a classe"_s, filClasse.isEmpty() ? static_cast<QWidget *>(cbFilClasse) : edClasse);
            return;
        }
        decidido = true;
    }
    // decidido is tested once, before the loop, so every ticked class list must have a value even
    // after an earlier one has set it.
    if (!decidido)
        for (int i = 0; i < 4; ++i)
            if (ckClasses[i]->isChecked()) {
                if (ValorComboDominio(cbClasses[i]).isEmpty()) {
                    pcFiltros->setCurrentWidget(tsOutros);
                    aviso(u"Informe "_s + ckClasses[i]->text(), cbClasses[i]);
                    return;
                }
                decidido = true;
            }
    // A ticked department without a value is not refused, but it does not count as a narrowing
    // filter either.
    const bool departamento = ckDepartamento->isChecked() && !ValorComboDominio(cbDepartamento).isEmpty();
    // Without a narrowing filter, fewer than three letters in "Inicia com" brings up the question:
    // "CA" asks, "CAM" does not. Filling only the "Contém" or brand fields still asks. An answer
    // other than 6 gives up the search.
    if (!decidido && !departamento && edNomeInicia->text().trimmed().size() < 3
        && ExibeMensagem(u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, u"Pesquisa produto"_s,
                         TipoMensagem::Pergunta)
               != 6)
        return;

    FiltroReplica f;
    f.codgra = codgra_;
    f.modoReferencia = ckBasica->isChecked();
    f.referencia = edReferencia->text().trimmed();
    f.nomeInicia = edNomeInicia->text().trimmed();
    f.nomeContem = edNomeContem->text().trimmed();
    f.marcaInicia = edMarcaInicia->text().trimmed();
    f.marcaContem = edMarcaContem->text().trimmed();
    // 0 stands for all, 1 for active and 2 for deactivated products.
    f.situacao = rbAtivos->isChecked() ? 1 : rbDesativados->isChecked() ? 2 : 0;
    if (produtor) {
        f.filProdutor = filProdutor;
        // The code is padded on the left to six characters, so "123" becomes three spaces and
        // "123".
        f.codProdutor = codProdutor.rightJustified(6, u' ');
    }
    if (classe) {
        f.filClasse = filClasse;
        f.codClasse = codClasse;
    }
    if (ckDepartamento->isChecked())
        f.departamento = ValorComboDominio(cbDepartamento);
    for (int i = 0; i < 4; ++i)
        if (ckClasses[i]->isChecked())
            f.classes[i] = ValorComboDominio(cbClasses[i]);
    f.tupla = tupla_;

    bool achou = false;
    try {
        // The wait cursor is confined to the try block, so it is gone before a message is shown.
        WaitCursor espera;
        achou = dm_->Pesquisa(TdmReplicaGrade::MontaPesquisa(f));
    } catch (const std::exception &erro) {
        // Database errors go to the dedicated error form when one exists. Other errors, or a
        // database error without that form, get a plain message.
        if (TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
            formulario && dynamic_cast<const EDatabaseError *>(&erro))
            formulario->TrataExcecao(this, erro, QString());
        else
            ExibeMensagem(ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    // The state is left alone, so the user can adjust the filters and search again.
    if (!achou) {
        ExibeMensagem(u"Nenhum produto satisfaz a condição"_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    Query *pro = dm_->qr_Pro;
    // Leaves VIRTUAL, the tick, as the only field that can be edited; the product data is for
    // reading.
    for (int i = 0; i < pro->FieldCount(); ++i)
        pro->Fields(i).SetReadOnly(pro->Fields(i).FieldName().compare(u"VIRTUAL"_s, Qt::CaseInsensitive) != 0);
    grPro->SetDataSet(pro);
    grPro->SetSelected({u"VIRTUAL"_s, u"SIGNAT"_s, u"REFBAS"_s, u"DESMAT"_s, u"ESPMAT"_s, u"NOMCLI"_s, u"ULTNOM"_s});
    grPro->SetCheckBoxColumn(u"VIRTUAL"_s);
    // A negative value shows picture 9 and anything else picture 50. A null converts to 0 and so
    // shows 50.
    grPro->SetPictureColumn(u"SIGNAT"_s, [](const QVariant &v) { return v.toInt() < 0 ? 9 : 50; });
    // Titles contain accented letters and are converted from UTF-8 below, while the field names
    // are plain ASCII and need no such care.
    const QList<QPair<const char *, const char *>> titulos{{"VIRTUAL", "Sel."},         {"SIGNAT", "Sit."},
                                                           {"REFBAS", "Referência~Básica"}, {"DESMAT", "Descrição"},
                                                           {"ESPMAT", "Especificação"}, {"NOMCLI", "Fornecedor"},
                                                           {"ULTNOM", "Nome Fantasia"}};
    const QColor faceBotao = palette().color(QPalette::Button);
    for (const auto &[campo, titulo] : titulos) {
        grPro->SetColumnTitle(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        grPro->SetColumnColor(QString::fromLatin1(campo), faceBotao);
    }
    for (const auto &[campo, largura] : {std::pair{"VIRTUAL", 4}, {"SIGNAT", 4}, {"REFBAS", 12}, {"DESMAT", 30},
                                         {"ESPMAT", 24}, {"NOMCLI", 24}, {"ULTNOM", 16}})
        grPro->SetColumnWidthChars(QString::fromLatin1(campo), largura);
    pro->First();
    // Comes before setFocus because the grid is disabled until this call and could not take the
    // focus.
    defineEstado(true);
    grPro->setFocus();
}

// Cancels the results and not the dialog: the rows are dropped and the filters open again.
void TfrmReplicaGrade::CancelaResultado()
{
    dm_->qr_Pro->Close();
    defineEstado(false);
}

// Returns true only after the commands have run without an exception. Every false keeps the dialog
// open, and apart from a closed query each one has shown the user a message.
bool TfrmReplicaGrade::Confirma()
{
    Query *pro = dm_->qr_Pro;
    if (!pro->Active())
        return false;
    // the ticked products by their key: a product without basic reference is a target too
    QStringList destinos;
    // A tick still being edited is posted first, so the walk below counts it.
    if (pro->Editing())
        pro->Post();
    // The walk moves the query that the grid shows, so the row number is kept and the user ends on
    // the same row.
    const int atual = pro->RecNo();
    for (pro->First(); !pro->Eof(); pro->Next())
        if (pro->FieldByName(u"VIRTUAL"_s).AsString() == u"T"_s)
            destinos << u"("_s + QuotedStr(pro->FieldByName(u"FILMAT"_s).AsString()) + u","_s
                            + QuotedStr(pro->FieldByName(u"CODMAT"_s).AsString()) + u")"_s;
    if (atual > 0)
        pro->SetRecNo(atual);
    if (destinos.isEmpty())
        return aviso(u"Nenhum produto foi selecionado!"_s, grPro);
    const QString lista = destinos.join(u","_s);

    try {
        QStringList conflitos;
        {
            WaitCursor espera;
            // The conflict test uses colour and size pairs without the source product, since the
            // question is whether a target already has them.
            conflitos = dm_->Conflitos(lista, pares_);
        }
        // all or nothing: a target that holds one of the items stops every target
        if (!conflitos.isEmpty()) {
            ExibeMensagem(u"Os seguintes produtos já possuem alguma das grades selecionadas: "_s + u"\r\n"_s
                              + conflitos.join(u"\r\n"_s),
                          kAviso, TipoMensagem::Aviso);
            return false;
        }
        WaitCursor espera;
        const QStringList comandos =
            dm_->MontaComandos(tupla_, lista, static_cast<PrecoReplica>(qBound(0, cbPreco->currentIndex(), 2)));
        // An empty list means there is nothing to copy. It is reported as a failure, so the dialog
        // does not close as if the copy had been made.
        if (comandos.isEmpty()) {
            ExibeMensagem(u"Nenhuma grade foi replicada: os itens escolhidos ou os produtos marcados não foram "
                          u"encontrados. Pesquise outra vez."_s,
                          kAviso, TipoMensagem::Aviso);
            return false;
        }
        // Cleared just before the run, so the log holds the text of this attempt alone.
        mmLog->clear();
        dm_->ExecutaComandos(comandos, [this](const QString &texto) { mmLog->insertPlainText(texto); });
    } catch (const std::exception &erro) {
        // Tells the user which operation failed, ahead of the error's own text, in both kinds of
        // message.
        const QString contexto = u"Erro ao replicar grade!\r\n"_s;
        auto *banco = dynamic_cast<const EDatabaseError *>(&erro);
        if (TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia(); formulario && banco)
            formulario->TrataExcecao(this, erro, contexto);
        else
            ExibeMensagem(contexto + ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    return true;
}

// Shared walk behind the three selection buttons: novoValor receives the current tick of each row
// and returns the new one. A pending edit is posted first, and the user's row is restored
// afterwards.
void TfrmReplicaGrade::defineSelecao(const std::function<QString(const QString &)> &novoValor)
{
    Query *pro = dm_->qr_Pro;
    if (!pro->Active())
        return;
    if (pro->Editing())
        pro->Post();
    const int atual = pro->RecNo();
    for (pro->First(); !pro->Eof(); pro->Next()) {
        // Each row needs its own Edit and Post, because the value has to be stored before the
        // query moves on.
        pro->Edit();
        pro->FieldByName(u"VIRTUAL"_s).SetAsString(novoValor(pro->FieldByName(u"VIRTUAL"_s).AsString()));
        pro->Post();
    }
    if (atual > 0)
        pro->SetRecNo(atual);
}

void TfrmReplicaGrade::InverteSelecao()
{
    // Anything other than T counts as unticked, so an empty value becomes T.
    defineSelecao([](const QString &v) { return v == u"T"_s ? u"F"_s : u"T"_s; });
}

void TfrmReplicaGrade::MarcaTodas()
{
    defineSelecao([](const QString &) { return u"T"_s; });
}

void TfrmReplicaGrade::DesmarcaTodas()
{
    defineSelecao([](const QString &) { return u"F"_s; });
}

// Sees the key presses of the whole application, so it lets through whatever comes while the
// dialog is hidden or belongs to another window. Message boxes and open combo lists are windows of
// their own and keep their usual keys.
bool TfrmReplicaGrade::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    auto *tecla = static_cast<QKeyEvent *>(event);
    switch (tecla->key()) {
    case Qt::Key_Escape:
        // Esc goes back one step at a time: from the results to the filters, and from the filters
        // out of the dialog.
        if (resultado_)
            btCancelar->click();
        else
            reject();
        return true;
    // F12 and F4 are consumed even when their button is disabled, so in the wrong state they do
    // nothing.
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOK->click();
        return true;
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisar->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field, except in the grid, the text box and on push buttons,
        // which keep their own use of it. Consuming it elsewhere also stops the dialog from
        // pressing its default button while a filter is being typed.
        if (widget == grPro || grPro->isAncestorOf(widget) || qobject_cast<QPlainTextEdit *>(widget)
            || qobject_cast<QPushButton *>(widget))
            return false;
        focusNextChild();
        return true;
    default:
        return false;
    }
}

// Registers the factories for the data module and the dialog. The data module's name must stay
// equal to the one the dialog's constructor looks up, or the dialog falls back to a module of its
// own.
void RegistraFormulariosReplicacao()
{
    RegistraObjeto(u"dmReplicaGrade"_s, [](QObject *owner) { return new TdmReplicaGrade(SharedDatabase(), owner); });
    RegistraFormulario(u"frmReplicaGrade"_s, [](QWidget *parent) { return new TfrmReplicaGrade(parent); });
}
