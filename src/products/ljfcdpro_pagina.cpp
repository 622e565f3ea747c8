// TfrmProduto: the rules that tie the fields of the product page together while the user works:
// which sub-page may be entered, the product type with the service suggestion and the lot use,
// the controlled-product list, the assembly pattern and the service percentage of the state
// rows, the classification, the single-choice defaults of a new product and the fuel class.
// Every write goes to the cached rows of dmProduto; only the save reaches the database.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljflccla.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "products/ljfcrtcad.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QString>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// No product row: closed, or empty and not being inserted (a new product's row is in insert).
bool SemLinha(const Query &q) { return !q.Active() || (q.IsEmpty() && !q.Editing()); }

const QString kAviso = u"Aviso"_s;

// Runs the handler of a control when the control loses the focus, and swallows the keys a
// control refuses; one per screen, for the controls this file builds or wires.
class SaidasDeCampo : public QObject {
public:
    using QObject::QObject;
    // Keyed by control, so a control has one exit handler at most; registering a second one
    // replaces the first.
    std::map<QObject *, std::function<void()>> saidas;
    // The function answers true for a character the control must not receive.
    std::map<QObject *, std::function<bool(QChar)>> recusas;

protected:
    // Reacts to two events. On focus loss the exit handler runs before the control itself sees the
    // event. On a key press a refused character is swallowed by returning true.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // a screen being destroyed (its own part already gone) runs no handler
        if (!qobject_cast<TfrmProduto *>(parent()))
            return false;
        if (evento->type() == QEvent::FocusOut) {
            if (auto i = saidas.find(objeto); i != saidas.end())
                i->second();
        } else if (evento->type() == QEvent::KeyPress) {
            auto *tecla = static_cast<QKeyEvent *>(evento);
            // Keys without text, such as the arrows, pass unchecked. For the others the first
            // character decides.
            if (auto i = recusas.find(objeto); i != recusas.end() && !tecla->text().isEmpty()
                                                && i->second(tecla->text().at(0)))
                return true;
        }
        return QObject::eventFilter(objeto, evento);
    }
};

// Creates a control under its parent, which owns it, and names it. The name matters: other methods
// find several of these controls with findChild, for example cd_CodNCM, cb_filcla and cb_seqcla.
template <typename T>
T *Novo(const char *nome, QWidget *pai)
{
    auto *w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QLabel *Rotulo(const QString &texto, QWidget *pai)
{
    auto *r = new QLabel(texto, pai);
    return r;
}

// Blank text counts as empty just like null, so a field padded with spaces is not taken for a
// value.
bool Vazio(const Field &f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

} // namespace

// ---------------------------------------------------------------- the controls of the page

void TfrmProduto::criaCamposPagina()
{
    // Creates the page's remaining controls, binds them to the product row and connects the
    // handlers. Several connections are made late on purpose, after the lists and tabs they watch
    // have been filled.
    auto *saidas = new SaidasDeCampo(this);
    saidas->setObjectName(u"saidasPagina"_s);
    Query *produto = dm_->Produto;
    // Registers what runs when the control loses the focus. The shared filter must be installed on
    // the control as well, or its entry in the map would not be reached.
    const auto sai = [saidas](QWidget *w, std::function<void()> acao) {
        w->installEventFilter(saidas);
        saidas->saidas[w] = std::move(acao);
    };
    // Binds a control to a column of the product row by trying the three bound types in turn. A
    // check box first learns that T means checked and F unchecked. A widget of another type is
    // left unbound.
    const auto liga = [produto](QWidget *w, const char *campo) {
        const QString nome = QString::fromLatin1(campo);
        if (auto *e = qobject_cast<DBEdit *>(w))
            e->SetDataField(produto, nome);
        else if (auto *c = qobject_cast<DBComboBox *>(w))
            c->SetDataField(produto, nome);
        else if (auto *k = qobject_cast<DBCheckBox *>(w)) {
            k->SetValues(u"T"_s, u"F"_s);
            k->SetDataField(produto, nome);
        }
    };

    // "Características": the NCM code and the assembly pattern
    auto *gbNCM = Novo<QGroupBox>("gb_NCM", ui->tsCaracteristicas);
    gbNCM->setTitle(u"Código NCM"_s);
    auto *hlNCM = new QHBoxLayout(gbNCM);
    auto *ncm = Novo<DBEdit>("cd_CodNCM", gbNCM);
    liga(ncm, "CODNCM");
    ncm->setMaxLength(8);
    auto *btNCM = Novo<QToolButton>("cd_CodNCMBotao", gbNCM);
    btNCM->setText(u"..."_s);
    // Without this, a click on the button would take the focus from the code field and run its
    // exit handler before the search opens.
    btNCM->setFocusPolicy(Qt::NoFocus);
    hlNCM->addWidget(ncm);
    hlNCM->addWidget(btNCM);
    auto *mon = Novo<DBComboBox>("DBCODMON", gbNCM);
    liga(mon, "CODMON");
    hlNCM->addWidget(Rotulo(u"Padrão de Montagem:"_s, gbNCM));
    hlNCM->addWidget(mon);
    ui->vlProdutoB->addWidget(gbNCM);
    sai(ncm, [this] { cd_CodNCMExit(); });
    connect(btNCM, &QAbstractButton::clicked, this, [this] { cd_CodNCMCustomDlg(); });
    sai(mon, [this] { DBCODMONExit(); });
    // activated reports a choice made by the user, not an index set by the program, so loading a
    // product does not run the handler.
    connect(mon, &QComboBox::activated, this, [this] { DBCODMONCloseUp(); });

    // the classification key: branch, sequence and its search button
    auto *filcla = Novo<QComboBox>("cb_filcla", ui->gb_class);
    auto *seqcla = Novo<QLineEdit>("cb_seqcla", ui->gb_class);
    // Ten characters is also the width to which cb_seqclaExit pads the sequence.
    seqcla->setMaxLength(10);
    auto *btCla = Novo<QToolButton>("cb_seqclaBotao", ui->gb_class);
    btCla->setText(u"..."_s);
    btCla->setFocusPolicy(Qt::NoFocus);
    // Taken before anything is added, so that the label and the fields land in the same new row.
    const int linha = ui->glClass->rowCount();
    ui->glClass->addWidget(Rotulo(u"Filial / Sequência:"_s, ui->gb_class), linha, 0);
    auto *hlCla = new QHBoxLayout;
    hlCla->addWidget(filcla);
    hlCla->addWidget(seqcla);
    hlCla->addWidget(btCla);
    ui->glClass->addLayout(hlCla, linha, 1);
    sai(seqcla, [this] { cb_seqclaExit(); });
    connect(btCla, &QAbstractButton::clicked, this, [this] { cb_seqclaCustomDlg(); });

    // "Complementos": the individual lot
    auto *lotonl = Novo<DBCheckBox>("DBLOTONL", ui->tsComplementos);
    lotonl->setText(u"Lote Individualizado (DNA)?"_s);
    liga(lotonl, "LOTONL");
    ui->hlComplementosChecks->addWidget(lotonl);

    // the tax page: "&Federais" first, "Complemento" last
    auto *federais = Novo<QWidget>("tsFederais", ui->pcimpostos);
    auto *glFederais = new QGridLayout(federais);
    int l = 0;
    // Adds a label and its control on the next free row. l is captured by reference and moves on
    // with each call; the check boxes below and the final stretch continue from it.
    const auto linhaFederal = [&](const QString &rotulo, QWidget *w) {
        glFederais->addWidget(Rotulo(rotulo, federais), l, 0);
        glFederais->addWidget(w, l++, 1);
    };
    auto *codex = Novo<DBEdit>("ed_COD_EX", federais);
    liga(codex, "COD_EX");
    codex->setMaxLength(3);
    linhaFederal(u"Código de Exceção do IPI:"_s, codex);
    auto *sitpiscom = Novo<DBComboBox>("DBSITPISCOM", federais);
    liga(sitpiscom, "SITPISCOM");
    linhaFederal(u"Código de Situação Tributária do PIS para Compra:"_s, sitpiscom);
    auto *sitcofcom = Novo<DBComboBox>("DBSITCOFCOM", federais);
    liga(sitcofcom, "SITCOFCOM");
    linhaFederal(u"Código de Situação Tributária do COFINS para Compra:"_s, sitcofcom);
    for (const auto &[nome, campo, rotulo] :
         {std::tuple{"DBVENPISIMP", "VENPISIMP", u"% PIS na Importação"_s},
          std::tuple{"DBVENCOFIMP", "VENCOFIMP", u"% COFINS na Importação"_s},
          std::tuple{"DBPER_II", "PER_II", u"% de Imposto sobre Importação"_s}}) {
        auto *e = Novo<DBEdit>(nome, federais);
        liga(e, campo);
        linhaFederal(rotulo, e);
    }
    auto *tipmpb = Novo<DBComboBox>("cbTIPMPB", federais);
    // Each pair is the text shown and the letter stored in TIPMPB.
    for (const auto &[texto, valor] :
         {std::pair{u"Conjunto CPU Teclado e Mouse"_s, u"C"_s}, {u"Tablets"_s, u"T"_s}, {u"Modem"_s, u"D"_s},
          {u"CPU"_s, u"U"_s}, {u"Notebooks"_s, u"N"_s}, {u"Smartphones"_s, u"S"_s}, {u"Roteadores"_s, u"R"_s},
          {u"All in One"_s, u"A"_s}})
        tipmpb->AddItem(texto, valor);
    liga(tipmpb, "TIPMPB");
    linhaFederal(u"Tipo do MP do Bem:"_s, tipmpb);
    auto *obsmpb = Novo<QPlainTextEdit>("reOBSMPB", federais);
    // Starts disabled, and nothing in this method enables it.
    obsmpb->setEnabled(false);
    linhaFederal(u"Observação para MP do Bem:"_s, obsmpb);
    for (const auto &[nome, campo, texto] :
         {std::tuple{"DBSUBFED", "SUBFED", u"Substituído os impostos federais"_s},
          std::tuple{"DBISEPIS", "ISEPIS", u"Isento Pis/Cofins"_s}}) {
        auto *k = Novo<DBCheckBox>(nome, federais);
        k->setText(texto);
        liga(k, campo);
        glFederais->addWidget(k, l++, 1);
    }
    glFederais->setRowStretch(l, 1);
    // pcProdutoChange looks this page up by its name, tsFederais, when it locks the tax pages.
    ui->pcimpostos->insertTab(0, federais, u"&Federais"_s);

    // Not among the pages that pcProdutoChange locks for an NCM model, so it stays open there.
    auto *complemento = Novo<QWidget>("tsImpostosComplemento", ui->pcimpostos);
    auto *glComplemento = new QGridLayout(complemento);
    auto *cest = Novo<DBComboBox>("DBCODCES", complemento);
    liga(cest, "CODCES");
    cest->setToolTip(u"Código Especificador da Substituição Tributária"_s);
    glComplemento->addWidget(Rotulo(u"CEST:"_s, complemento), 0, 0);
    glComplemento->addWidget(cest, 0, 1);
    auto *for060 = Novo<DBCheckBox>("DBFOR060", complemento);
    for060->setText(u"Forçar substituído (60) mesmo para empresa substituta"_s);
    liga(for060, "FOR060");
    glComplemento->addWidget(for060, 1, 1);
    glComplemento->setRowStretch(2, 1);
    glComplemento->setColumnStretch(1, 1);
    ui->pcimpostos->addTab(complemento, u"Complemento"_s);

    // the MP-of-goods note: plain text of at most 254 characters, written as typed
    connect(obsmpb, &QPlainTextEdit::textChanged, this, [this, obsmpb] {
        Query &p = *dm_->Produto;
        QString texto = obsmpb->toPlainText();
        if (texto.size() > 254) {
            texto.truncate(254);
            // Replacing the text would fire textChanged again from inside its own handler. The
            // block lasts until the end of this branch, so the shortened text is still written to
            // the row below.
            const QSignalBlocker bloqueio(obsmpb);
            obsmpb->setPlainText(texto);
            obsmpb->moveCursor(QTextCursor::End);
        }
        if (SemLinha(p) || obsmpb->signalsBlocked())
            return;
        // Equal text is not written, so the product is not put into edit for nothing.
        if (p.FieldByName(u"OBSMPB"_s).AsString() == texto)
            return;
        if (!p.Editing())
            p.Edit();
        // An emptied note is stored as null and not as an empty string.
        if (texto.isEmpty())
            p.FieldByName(u"OBSMPB"_s).Clear();
        else
            p.FieldByName(u"OBSMPB"_s).SetAsString(texto);
    });
    // Loads the note of the product just opened. Signals are blocked because the handler above
    // would otherwise treat the loaded text as typing.
    connect(dm_->Produto, &Query::opened, this, [this, obsmpb] {
        const QSignalBlocker bloqueio(obsmpb);
        obsmpb->setPlainText(dm_->Produto->FieldByName(u"OBSMPB"_s).AsString());
    });

    // Filled only while the list is empty, so choices already present are not doubled. The three
    // lists below follow the same rule.
    if (ui->DBTIPDOC->count() == 0)
        for (const auto &[texto, valor] : {std::pair{u"CF"_s, u"C"_s}, {u"NF"_s, u"F"_s}, {u"CF e NF"_s, u"A"_s},
                                            {u"Não Informado"_s, u"N"_s}})
            ui->DBTIPDOC->AddItem(texto, valor);
    // the gift, assembly and production choices are fixed lists: without them the page would
    // offer nothing to choose, and the save asks for the gift and the assembly
    if (ui->cbBrinde->count() == 0)
        for (const auto &[texto, valor] : {std::pair{u"Não é brinde"_s, u"0"_s}, {u"Pode ser brinde"_s, u"1"_s},
                                            {u"É um brinde"_s, u"2"_s}})
            ui->cbBrinde->AddItem(texto, valor);
    if (ui->cb_montar->count() == 0)
        for (const auto &[texto, valor] : {std::pair{u"Sem Montagem"_s, u"F"_s}, {u"Montagem na entrega"_s, u"T"_s},
                                            {u"Montagem Interna"_s, u"I"_s}})
            ui->cb_montar->AddItem(texto, valor);
    if (ui->db_IIPTPR->count() == 0)
        for (const auto &[texto, valor] : {std::pair{u"Produção Própria"_s, u"P"_s}, {u"Terceiro"_s, u"T"_s}})
            ui->db_IIPTPR->AddItem(texto, valor);

    // the handlers of the page
    connect(ui->cbTipo, &QComboBox::activated, this, [this] { cbTipoCloseUp(); });
    sai(ui->cbTipo, [this] { cbTipoExit(); });
    // clicked fires for the user's click and not for setChecked, so code that changes the box
    // itself must also set the controls that depend on it, as cbTipoCloseUp does.
    connect(ui->chSugSer, &QAbstractButton::clicked, this, [this] { chSugSerClick(); });
    connect(ui->ckCONTRO, &QAbstractButton::clicked, this, [this] { ckCONTROClick(); });
    connect(ui->DBUSALOT, &QAbstractButton::clicked, this, [this] { DBUSALOTClick(); });
    connect(ui->chDECIMA, &QAbstractButton::clicked, this, [this] { chDECIMAClick(); });
    connect(ui->cbClasse1, &QComboBox::activated, this, [this] { cbClasse1CloseUp(); });
    connect(tipmpb, &QComboBox::activated, this, [this] { cbTIPMPBCloseUp(); });
    sai(tipmpb, [this] { cbTIPMPBExit(); });
    connect(cest, &QComboBox::activated, this, [this] { DBCODCESChange(); });
    sai(ui->cbCODSRV, [this] { cbCODSRVExit(); });
    sai(ui->DBCODANP, [this] { DBCODANPExit(); });
    sai(ui->DBTIPDOC, [this] { DBTIPDOCExit(); });
    sai(ui->db_SUBFRE, [this] { db_SUBFREExit(); });
    // Four lists share one handler and differ by the column name, which is copied into the lambda
    // because the loop's variables are gone when it runs.
    for (const auto &[w, campo] : {std::pair<QWidget *, const char *>{ui->cb_SITPIS, "SITPIS"},
                                   {ui->cb_SITCOF, "SITCOF"}, {sitpiscom, "SITPISCOM"}, {sitcofcom, "SITCOFCOM"}})
        sai(w, [this, c = QString::fromLatin1(campo)] { SituacaoPisCofinsExit(c); });
    // The percentages and amounts that share NaoNegativoExit. They are looked up by name, since
    // some were created above, and a name that is not found is skipped.
    for (const auto &[nome, campo] : {std::pair{"DB_VLRPIS", "VLRPIS"}, {"DB_VLRCOF", "VLRCOF"}, {"DB_VENPIS", "VENPIS"},
                                      {"DB_VENCOF", "VENCOF"}, {"DBVENPISIMP", "VENPISIMP"},
                                      {"DBVENCOFIMP", "VENCOFIMP"}, {"DBPER_II", "PER_II"}})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(nome)))
            sai(w, [this, c = QString::fromLatin1(campo)] { NaoNegativoExit(c); });
    // Installed directly and not through sai, because this field needs its keys checked but has no
    // exit handler.
    codex->installEventFilter(saidas);
    saidas->recusas[codex] = [this](QChar c) { return ed_COD_EXKeyPress(c); };
    for (QComboBox *conta : {ui->DBVENEST, ui->DBCOMEST})
        connect(conta, &QComboBox::currentTextChanged, this, [this, conta] {
            if (conta == ui->DBVENEST)
                DBVENESTChange();
            else
                DBCOMESTChange();
        });

    // the page changes of the user; those of the program run nothing
    connect(ui->pcProduto, &QTabWidget::currentChanged, this, [this] {
        if (mudandoPagina_ == 0)
            pcProdutoChange(ui->pcProduto->currentWidget());
    });
    // Of the inner pages only the taxes and the custom one have work to do on entry; the others
    // are left to the tab widget.
    connect(ui->pcGeral, &QTabWidget::currentChanged, this, [this] {
        QWidget *aba = ui->pcGeral->currentWidget();
        if (mudandoPagina_ == 0 && (aba == ui->tsImpostos || aba == ui->tsPersonalizado))
            pcProdutoChange(aba);
    });
    // Connected after the pages were added, so adding them does not run it. The complement page is
    // prepared on every change to it, also one made by the program; the focus move below is for
    // the user's changes alone.
    connect(ui->pcimpostos, &QTabWidget::currentChanged, this, [this, complemento] {
        if (ui->pcimpostos->currentWidget() == complemento)
            try {
                tsImpostosComplementoShow();
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        if (mudandoPagina_ == 0)
            pcimpostosChange();
    });

    // the service percentage of a state row, typed in its cell
    const auto anterior = ui->gdIUF->OnCellWrite;
    ui->gdIUF->OnCellWrite = [this, anterior](const QString &campo, const QVariant &valor) {
        if (campo.compare(u"PERSRV"_s, Qt::CaseInsensitive) != 0)
            return anterior ? anterior(campo, valor) : false;
        Query &iuf = *dm_->qrIUF;
        if (!iuf.Editing())
            iuf.Edit();
        Field &persrv = iuf.FieldByName(u"PERSRV"_s);
        // A blank cell becomes null here, and DBPERSRVExit then turns it into 0 and posts the row.
        if (valor.toString().trimmed().isEmpty())
            persrv.Clear();
        else
            persrv.SetValue(valor);
        DBPERSRVExit();
        return true;
    };

    // the save button's menu
    pm_Salvar = new QMenu(ui->btOk);
    pm_Salvar->setObjectName(u"pm_Salvar"_s);
    QAction *salvar = pm_Salvar->addAction(u"Salvar"_s);
    salvar->setObjectName(u"Salvar1"_s);
    connect(salvar, &QAction::triggered, this, [this] { btOkClick(); });
    QAction *simulacao = pm_Salvar->addAction(u"Salvar e Formar Preço por Simulação"_s);
    simulacao->setObjectName(u"SalvareFormarPrecoSim"_s);
    connect(simulacao, &QAction::triggered, this, [this] {
        try {
            SalvareFormarPrecoSimClick();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    });
    ui->btOk->setMenu(pm_Salvar);
    // With this mode the arrow opens the menu, while a click on the button itself still acts as
    // the plain button.
    ui->btOk->setPopupMode(QToolButton::MenuButtonPopup);
}

// ---------------------------------------------------------------- sub-pages

void TfrmProduto::pcProdutoChange(QWidget *aba)
{
    // Does the work a page needs when it is entered: checks permissions, fills lists or locks
    // tabs, and then moves the focus into the page. Failures are shown here, so the tab signals
    // that call it get no exception.
    try {
        Query &p = *dm_->Produto;
        if (aba == ui->tsPersonalizado) {
            // Done once and then remembered in the flag. While the flag is set, entering the page
            // again repeats neither the queries nor the loading.
            if (!personalizadoProduto_) {
                // only the columns count: no row is read
                Query campos(&SharedDatabase());
                campos.SQL().SetText(u"SELECT * FROM TP_PRO WHERE 1 = 0"_s);
                campos.Open();
                // The page appears when TP_PRO has at least three columns: with two it is hidden,
                // with three it is shown.
                ui->pcPersonalizado->setTabVisible(ui->pcPersonalizado->indexOf(ui->tsProdutoTP),
                                                   campos.FieldCount() >= 3);
                Query crt(&SharedDatabase());
                crt.SQL().SetText(u"SELECT COUNT(*) AS QTD FROM TD_CRT WHERE USODET= 'P'"_s);
                crt.Open();
                const bool caracteriza = crt.FieldByName(u"QTD"_s).AsInteger() > 0;
                // The characteristics can be loaded only with a product row to take the key from,
                // but the page is set up below in either case.
                if (caracteriza && !SemLinha(p))
                    frmCaraterizacaoCadastro1->CarregaProduto(p.FieldByName(u"FILMAT"_s).AsString(),
                                                              p.FieldByName(u"CODMAT"_s).AsString());
                DefineCaracterizacao(caracteriza, CaracterizacaoGradeEmUso());
                personalizadoProduto_ = true;
            }
        } else if (aba == ui->tsSugVen) {
            if (TemPermissao(288)) {
                FiltraSugestoesVenda();
            } else {
                ExibeMensagem(u"Usuário sem permissão \"288 - Acesso a sugerir ao vender\""_s, u"Aviso Permissão"_s,
                              TipoMensagem::Aviso);
                // Without permission 288 the user is told so and taken back to the first
                // characteristics page; the suggestions are not filtered.
                mostraPagina(ui->pcProduto, ui->tsCaracteristicas);
            }
        } else if (aba == ui->tsComplementos) {
            // the accounts' titles, the current one kept
            for (const auto &[combo, contas] : {std::pair{ui->DBVENEST, dm_->qr_CTA_VENEST},
                                                 std::pair{ui->DBCOMEST, dm_->qr_CTA_COMEST}}) {
                // Clearing and refilling the list changes its text several times. With the signals
                // blocked, DBVENESTChange and DBCOMESTChange do not run for those steps.
                const QSignalBlocker bloqueio(combo);
                const QString atual = combo->currentText();
                combo->clear();
                if (!contas->Active())
                    contas->Open();
                for (contas->First(); !contas->Eof(); contas->Next())
                    combo->addItem(contas->FieldByName(u"TITULO"_s).AsString());
                // The former title is selected again by its text. If it is no longer in the list,
                // findText gives -1 and nothing is selected.
                combo->setCurrentIndex(combo->findText(atual));
            }
        } else if (aba == ui->tsImpostos) {
            const bool modelo = !SemLinha(p)
                                && EhModeloNCM(p.FieldByName(u"FILMAT"_s).AsString(), p.FieldByName(u"CODMAT"_s).AsString());
            // The taxes are locked when the product is the tax model of its NCM and the user lacks
            // permission 379. Other products, and users with the permission, get the tabs open.
            const bool bloqueia = modelo && !TemPermissao(379);
            if (bloqueia)
                ExibeMensagem(u"Este produto está definido como modelo de impostos para o NCM "_s
                                  + findChild<QLineEdit *>(u"cd_CodNCM"_s)->text().trimmed() + u"."_s + u"\r\n"_s
                                  + u"Para editar os impostos você precisa da permissão "_s
                                  + u"\"379 - Definir modelo de impostos por NCM\""_s,
                              kAviso, TipoMensagem::Aviso);
            // the tabs open again for a product that is not locked (another product loaded)
            for (const char *nome : {"tsFederais", "tsEstaduais", "tsMunicipais", "tsImpostosFornecedores"})
                if (QWidget *w = ui->pcimpostos->findChild<QWidget *>(QString::fromLatin1(nome)))
                    ui->pcimpostos->setTabEnabled(ui->pcimpostos->indexOf(w), !bloqueia);
        }
        // A page's direct parent is the stack inside the QTabWidget, so the tab widget itself is
        // two levels up. If that is something else the cast gives null and the focus stays where
        // it is.
        QTabWidget *pagina = aba && aba->parentWidget() ? qobject_cast<QTabWidget *>(aba->parentWidget()->parentWidget())
                                                        : nullptr;
        if (pagina && pagina->isEnabled() && pagina->isVisible()) {
            // The focus goes to the tab widget first, so that the step to the next child starts
            // from it.
            pagina->setFocus();
            focusNextChild();
        }
    } catch (...) {
        MostraFalha(std::current_exception());
    }
}

// The same focus move as at the end of pcProdutoChange, for the tax pages, whose tab widget is
// already known.
void TfrmProduto::pcimpostosChange()
{
    if (ui->pcimpostos->isEnabled() && ui->pcimpostos->isVisible()) {
        ui->pcimpostos->setFocus();
        focusNextChild();
    }
}

// ---------------------------------------------------------------- product type

void TfrmProduto::cbTipoCloseUp()
{
    // Adjusts the controls to the chosen type. Type "1" may suggest a service and cannot use lots;
    // the other types may use lots, and their service suggestion is unchecked and disabled.
    AjustaImpostosMunicipais();
    Query &p = *dm_->Produto;
    // The row's value counts when there is a row; otherwise the type comes from the value behind
    // the list's current choice.
    const QString tipo = !SemLinha(p) ? p.FieldByName(u"TIPPRO"_s).AsString().trimmed()
                                                    : ui->cbTipo->currentData().toString();
    if (tipo != u"1"_s) {
        {
            const QSignalBlocker bloqueio(ui->chSugSer);
            ui->chSugSer->setChecked(false);
        }
        // The stored flag follows the box, but only in a row already being edited, so showing
        // another product does not open it for changes.
        if (p.Active() && p.Editing() && p.FieldByName(u"SUGSER"_s).AsString() == u"T"_s)
            p.FieldByName(u"SUGSER"_s).SetAsString(u"F"_s);
        ui->chSugSer->setEnabled(false);
        ui->edPerSer->setEnabled(false);
        PintaFundo(ui->edPerSer, CorDesabilitado());
        ui->DBUSALOT->setEnabled(true);
        return;
    }
    // The percentage is not enabled here: it follows the check box in chSugSerClick.
    ui->chSugSer->setEnabled(true);
    ui->DBUSALOT->setEnabled(false);
    // a product being changed stops using lots; a new one keeps its box as it was
    if (p.Active() && p.State() == DataSetState::Edit && !ProdutoNovo
        && p.FieldByName(u"USALOT"_s).AsString() != u"F"_s) {
        p.FieldByName(u"USALOT"_s).SetAsString(u"F"_s);
        // The field was changed by the program, so the box is told to read it again.
        ui->DBUSALOT->Refresh();
    }
}

void TfrmProduto::cbTipoExit()
{
    // The adjustments made on leaving the type: the service percentage, the municipal taxes and
    // the service. Failures are shown here because the focus filter that calls it does not catch
    // them.
    try {
        AjustaPercentualServico();
        AjustaImpostosMunicipais();
        LimpaServico();
    } catch (...) {
        MostraFalha(std::current_exception());
    }
}

void TfrmProduto::chSugSerClick()
{
    // The percentage can be typed only while the suggestion is checked, and its background shows
    // which state it is in.
    const bool marcado = ui->chSugSer->isChecked();
    ui->edPerSer->setEnabled(marcado);
    PintaFundo(ui->edPerSer, marcado ? CorHabilitado() : CorDesabilitado());
}

void TfrmProduto::ckCONTROClick()
{
    // The list of controlled products opens only for a controlled one. A choice already made is
    // not cleared when the box is unchecked.
    const bool controlado = ui->ckCONTRO->isChecked();
    ui->cb_lpc->setEnabled(controlado);
    PintaFundo(ui->cb_lpc, controlado ? CorHabilitado() : CorDesabilitado());
}

void TfrmProduto::DBCODMONExit()
{
    // Runs the same service percentage adjustment as leaving the product type does.
    try {
        AjustaPercentualServico();
    } catch (...) {
        MostraFalha(std::current_exception());
    }
}

void TfrmProduto::DBPERSRVExit()
{
    // Brings the typed percentage of the current state row into 0 to 100 and posts the row. Blank
    // becomes 0 without a message; 150 or -1 becomes 0 with one; 0 and 100 themselves are
    // accepted.
    Query &iuf = *dm_->qrIUF;
    if (!iuf.Active() || iuf.IsEmpty())
        return;
    Field &persrv = iuf.FieldByName(u"PERSRV"_s);
    const bool vazio = persrv.IsNull() || persrv.AsString().trimmed().isEmpty();
    // A blank counts as 0 here, so it does not fall out of the range and brings no message.
    const double valor = vazio ? 0 : persrv.AsFloat();
    const bool foraDaFaixa = valor > 100 || valor < 0;
    if (vazio || foraDaFaixa) {
        if (!iuf.Editing())
            iuf.Edit();
        persrv.SetValue(0);
    }
    if (iuf.Editing())
        iuf.Post();
    // Shown after the post, so the row is already settled while the box is open.
    if (foraDaFaixa)
        ShowMessageBox(u"Informe uma valor entre 0 e 100"_s, QString(), mb::OK);
}

// ---------------------------------------------------------------- classification

void TfrmProduto::cb_seqclaCustomDlg()
{
    // Searches for a classification and hands the result to cb_seqclaExit, so a chosen key is
    // stored in the same way as a typed one.
    Query &p = *dm_->Produto;
    QString filial, sequencia;
    // Holds a dialog created just for this call when the shared one does not exist, and destroys
    // it on return. The shared dialog is used but not owned here.
    std::unique_ptr<Tfrmlccla> proprio;
    Tfrmlccla *dialogo = frmlccla;
    if (!dialogo) {
        proprio = std::make_unique<Tfrmlccla>(this);
        dialogo = proprio.get();
    }
    dialogo->LocalizaClassificacao(filial, sequencia);
    auto *filcla = findChild<QComboBox *>(u"cb_filcla"_s);
    auto *seqcla = findChild<QLineEdit *>(u"cb_seqcla"_s);
    // Both parts blank means nothing was chosen. The description is loaded again from the key the
    // product still has.
    if (filial.trimmed().isEmpty() && sequencia.trimmed().isEmpty()) {
        CarregaDescricaoClassificacao(p.FieldByName(u"FILCLA"_s).AsString(), p.FieldByName(u"SEQCLA"_s).AsString());
        return;
    }
    // The branch is looked up by the value behind the list entries. One that is not listed is set
    // as text.
    const int i = filcla->findData(filial);
    if (i >= 0)
        filcla->setCurrentIndex(i);
    else
        filcla->setCurrentText(filial);
    seqcla->setText(sequencia.trimmed().rightJustified(10, u' '));
    cb_seqclaExit();
}

void TfrmProduto::cb_seqclaExit()
{
    auto *filcla = findChild<QComboBox *>(u"cb_filcla"_s);
    const QString digitada = findChild<QLineEdit *>(u"cb_seqcla"_s)->text().trimmed();
    // A blank sequence leaves the stored classification as it was; it does not erase it.
    if (digitada.isEmpty())
        return;
    // The entry's value is preferred; the text shown serves when the entry carries none.
    const QString filial = filcla->currentData().isValid() ? filcla->currentData().toString() : filcla->currentText();
    // The sequence is stored right-justified in ten characters: 123 becomes seven spaces followed
    // by 123. A key compared without this padding would not match.
    const QString sequencia = digitada.rightJustified(10, u' ');
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    if (!p.Editing())
        p.Edit();
    p.FieldByName(u"FILCLA"_s).SetAsString(filial);
    p.FieldByName(u"SEQCLA"_s).SetAsString(sequencia);
    CarregaDescricaoClassificacao(filial, sequencia);
}

// ---------------------------------------------------------------- defaults and the fuel class

void TfrmProduto::PreencheOpcoesUnicas()
{
    // the only choice of a list is the value of every state row of the new product
    Query &iuf = *dm_->qrIUF;
    // Pairs a list, by its object name, with the column its value goes to.
    struct Unica {
        const char *combo, *campo;
    };
    const Unica estaduais[] = {{"DBRESICM", "RESICM"}, {"DBREDESP", "REDESP"}, {"DBREDUME", "REDUME"},
                               {"DBREDUC1", "REDUC1"}, {"DBREDUC2", "REDUC2"}};
    // Stays null unless the reduction table has exactly one row, and the state rows then get no
    // reduction.
    QVariant reducao;
    {
        Query &ire = *dm_->qrIRE;
        if (!ire.Active())
            ire.Open();
        if (ire.RecordCount() == 1) {
            ire.First();
            reducao = ire.FieldByName(u"CODTAB"_s).Value();
        }
    }
    if (iuf.Active() && !iuf.IsEmpty()) {
        const int atual = iuf.RecNo();
        iuf.DisableControls();
        // The loop ends past the last row. The guard returns to the row the user was on before the
        // grid is attached again, also when a write fails.
        const auto volta = qScopeGuard([&iuf, atual] {
            iuf.SetRecNo(atual);
            iuf.EnableControls();
        });
        for (iuf.First(); !iuf.Eof(); iuf.Next()) {
            if (!iuf.Editing())
                iuf.Edit();
            for (const Unica &u : estaduais) {
                auto *combo = findChild<QComboBox *>(QString::fromLatin1(u.combo));
                if (!combo || combo->count() != 1)
                    continue;
                const QVariant valor = combo->itemData(0);
                // A single entry without a value is no choice, so the column keeps what it had.
                if (valor.toString().trimmed().isEmpty())
                    continue;
                iuf.FieldByName(QString::fromLatin1(u.campo)).SetValue(valor);
                // RESICM has a companion column with the text to show. It takes the part of the
                // entry before the first tab, and is skipped when the query has no such column.
                if (QString::fromLatin1(u.campo) == u"RESICM"_s)
                    if (Field *texto = iuf.FindField(u"ICM_RESICM"_s))
                        texto->SetValue(combo->itemText(0).section(u'\t', 0, 0));
            }
            // The row is posted before the reduction is applied to it, while the loop still stands
            // on it.
            iuf.Post();
            if (!reducao.toString().trimmed().isEmpty())
                DBREDALICloseUp(reducao);
        }
    }
    // The rows have their values; this makes the lists themselves show their single entry.
    for (const Unica &u : estaduais)
        if (auto *combo = findChild<QComboBox *>(QString::fromLatin1(u.combo)); combo && combo->count() == 1)
            combo->setCurrentIndex(0);

    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    if (!p.Editing())
        p.Edit();
    // The same rule for two lists of the product row. The row is put into edit above and is not
    // posted here.
    for (const Unica &u : {Unica{"cbRESIPI", "RESIPI"}, Unica{"cbRESIRR", "RESIRR"}}) {
        auto *combo = findChild<DBComboBox *>(QString::fromLatin1(u.combo));
        if (!combo || combo->count() != 1)
            continue;
        const QVariant valor = combo->itemData(0);
        if (!valor.toString().trimmed().isEmpty())
            p.FieldByName(QString::fromLatin1(u.campo)).SetValue(valor);
        combo->Refresh();
    }
}

// Tells whether the product's first class is marked as fuel in TD_CL1. No product row, a blank
// class, a class that is not a number or one missing from the table all give false.
bool TfrmProduto::ClasseCombustivel()
{
    Query &p = *dm_->Produto;
    if (SemLinha(p) || Vazio(p.FieldByName(u"CLASS1"_s)))
        return false;
    bool numero = false;
    // The table is searched by an integer code, so text such as 12A fails the conversion and ends
    // here instead of reaching the query.
    const int classe = p.FieldByName(u"CLASS1"_s).AsString().trimmed().toInt(&numero);
    if (!numero)
        return false;
    Query q(&SharedDatabase());
    q.SQL().SetText(u"SELECT COMBUS FROM TD_CL1 WHERE CODTAB = :CODTAB"_s);
    q.ParamByName(u"CODTAB"_s).SetAsInteger(classe);
    q.Open();
    return !q.IsEmpty() && q.FieldByName(u"COMBUS"_s).AsBoolean();
}
