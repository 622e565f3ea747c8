// TfrmProduto: the field locks of the lists (which columns the user may type into while a list
// is locked, and the grid colours that show it), the header lock between browse and edit, the
// product type's rules, the brand and its lines, the creation date, the product picture, and
// the switch of the main and grade pages with the permissions of their tabs.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The columns each group leaves writable while it is locked.
const QStringList kGrupo0{u"FILFOR"_s, u"CODFOR"_s, u"ORDPED"_s, u"ORDVIR"_s, u"OUTCUS"_s, u"DACCUS"_s, u"AFICUS"_s,
                          u"ICMCUS"_s, u"IPICUS"_s, u"PRECOM"_s, u"VLRFRE"_s, u"PERFRE"_s, u"ALIFRE"_s, u"ICMTIP"_s,
                          u"REPASE"_s, u"MVACOM"_s, u"DACSIM"_s, u"PRESIM"_s, u"PRELIQ"_s, u"FRESIM"_s};
const QStringList kGrupo1{u"REFPRO"_s, u"QTDITE"_s, u"FLGIMP"_s, u"BRINDE"_s};
const QStringList kGrupo3{u"REFFOR"_s, u"PERIPI"_s, u"PERICM"_s};
const QStringList kGrupo4{u"PRECOV"_s, u"CODMOE"_s, u"FLGEST"_s, u"REPLIC"_s, u"MARKUP"_s,
                          u"MULTIP"_s, u"DESMAX"_s, u"PERLUC"_s, u"DESIDE"_s};
const QStringList kGrupo5{u"PTOPED"_s, u"QTDMIN"_s, u"LOCAL1"_s, u"LOCAL2"_s, u"LOCAL3"_s, u"QTDREP"_s,
                          u"REPCMP"_s, u"MOVEST"_s, u"PRECMP"_s, u"FAZCMP"_s, u"FLGATI"_s, u"QTDMAX"_s};
// Bloqueia asks for this permission for group 4 alone. Without it, a locked price list leaves no
// column writable, not even those in kGrupo4.
constexpr int kPermissaoPrecos = 70;

const QString kAvisoPermissao = u"Aviso Permissão"_s;
// cbTipoChange looks this entry up by its exact text and adds it when it is absent, so a list
// holding the same entry in other words would end up with both.
const QString kServicos = u"09 - Serviços"_s;

// Case is ignored, so a query or grid that gives a column name in lower case still matches the
// lists.
bool Contem(const QStringList &lista, const QString &nome) { return lista.contains(nome, Qt::CaseInsensitive); }

// Tab captions may carry the ampersand that Qt uses for the shortcut letter, and pcGradeChange
// picks its work by caption: "&Estoque" has to equal "Estoque". The text is taken by value, so the
// tab keeps its own.
QString SemAtalho(QString texto) { return texto.remove(u'&'); }

// The permission, or its message ("Usuário sem permissão" and the quoted name) and false.
bool Permite(int numero, const QString &nome)
{
    if (TemPermissao(numero))
        return true;
    ExibeMensagem(u"Usuário sem permissão \""_s + nome + u"\""_s, kAvisoPermissao, TipoMensagem::Aviso);
    return false;
}

} // namespace

// ---------------------------------------------------------------- field locks

void TfrmProduto::Bloqueia(bool trava, int grupo)
{
    // The group number picks a query and its list of exceptions. The lock is set on the query's
    // fields, and the cell colours set up in ligaPaginas read that same flag, so the grey follows
    // the lock without a second state to keep in step.
    Query *q = nullptr;
    const QStringList *livres = nullptr;
    switch (grupo) {
    case 0: q = dm_->PxF; livres = &kGrupo0; break;
    case 1: q = dm_->Kit; livres = &kGrupo1; break;
    case 3: q = dm_->RefCompra; livres = &kGrupo3; break;
    case 4: q = dm_->Preco; livres = &kGrupo4; break;
    case 5: q = dm_->qr_Estoque; livres = &kGrupo5; break;
    default: return;   // group 2 and unknown groups change nothing
    }
    // True for groups other than 4, so their lists apply as they stand. It is worked out once,
    // before the loop, because the answer is the same for the whole list.
    const bool precos = grupo != 4 || TemPermissao(kPermissaoPrecos);
    for (int i = 0; i < q->FieldCount(); ++i) {
        Field &f = q->Fields(i);
        // Locked with group 4 and the permission, PRECOV is in the list and stays writable, while
        // DESPRE is not and becomes read-only; without the permission both are read-only.
        // Unlocking clears the flag on the query's fields, also where something else had set it.
        f.SetReadOnly(trava && !(precos && Contem(*livres, f.FieldName())));
    }
}

// Runs once for the form. The lists are filled only when empty, but a second call would add
// another search action and connect the handlers again, so one click would run them twice.
void TfrmProduto::ligaPaginas()
{
    // the product type and the service kind
    if (ui->cbTipo->count() == 0)
        for (const auto &[texto, valor] : {std::pair{u"Material"_s, u"0"_s}, {u"Serviço"_s, u"1"_s}, {u"Terceirizado"_s, u"2"_s}})
            ui->cbTipo->AddItem(texto, valor);
    // The second value is the code kept as item data. cbTipoChange finds the service kind by it,
    // so the codes must match what FLGSER holds, while the captions may change freely.
    if (ui->cbServico->count() == 0)
        for (const auto &[texto, valor] : {std::pair{u"Normal"_s, u"N"_s}, {u"Equipamento"_s, u"E"_s},
                                            {u"Cobertura"_s, u"B"_s}, {u"Contrato"_s, u"C"_s}})
            ui->cbServico->AddItem(texto, valor);
    if (ui->db_ARRTRU->count() == 0)
        for (const auto &[texto, valor] : {std::pair{u"Trunca"_s, u"T"_s}, {u"Arredonda"_s, u"A"_s}})
            ui->db_ARRTRU->AddItem(texto, valor);
    // activated comes only from a choice of the user, not from setCurrentIndex. Showing another
    // product therefore does not run the type's rules, which may put the row into edit and clear
    // fields.
    connect(ui->cbTipo, &QComboBox::activated, this, [this] { cbTipoChange(); });
    // the brand editor's button: the brand lookup, then the chosen brand's lines
    QAction *buscaMarca = ui->DBPRODUTOR->addAction(QIcon::fromTheme(u"edit-find"_s), QLineEdit::TrailingPosition);
    buscaMarca->setObjectName(u"btDBPRODUTOR"_s);
    connect(buscaMarca, &QAction::triggered, this, [this] {
        try {
            DBPRODUTORCustomDlg();
        } catch (...) {
            // Qt does not support exceptions that leave a slot and pass through its event loop, so
            // the failure ends here.
            MostraFalha(std::current_exception());
        }
    });
    // The button is the menu's parent and deletes it; pm_Desativa only points to it.
    pm_Desativa = new QMenu(ui->btDesativa);
    pm_Desativa->setObjectName(u"pm_Desativa"_s);
    ui->sbDesativadoPro->setVisible(false);
    // the page changes of the user run the switch; those of the program do not
    for (QTabWidget *pagina : {ui->pcGeral, ui->pcGrade})
        connect(pagina, &QTabWidget::currentChanged, this, [this, pagina] {
            // currentChanged is emitted for both kinds of change, so the counter raised in
            // mostraPagina tells them apart. Without this test, a return to the items from inside
            // pcGradeChange would start that method again.
            if (mudandoPagina_ == 0)
                pcGradeChange(pagina);
        });
    connect(ui->cbDepto, &QComboBox::activated, this, [this] { cbDeptoCloseUp(); });
    connect(ui->ngrefPrior, &QAbstractButton::clicked, this, [this] { dm_->Grade->Prior(); });
    connect(ui->ngrefNext, &QAbstractButton::clicked, this, [this] { dm_->Grade->Next(); });

    // cell colours: read-only cells and the rows of an inactive item in the button face
    const auto inativo = [this] {
        // This looks at the current row of Grade, not at the row being painted, so one inactive
        // item greys the whole grid that asks. A closed or empty Grade counts as active.
        Query &g = *dm_->Grade;
        return g.Active() && !g.IsEmpty() && g.FieldByName(u"GRAATI"_s).AsString() == u"F"_s;
    };
    const auto somenteLeitura = [](const GridCellInfo &c) {
        // A grid without a dataset, or a column without a field, counts as writable.
        Field *f = c.grid->DataSet() ? c.grid->DataSet()->FindField(c.fieldName) : nullptr;
        return f && f->ReadOnly();
    };
    ui->gdPxF->SetOnCellColor([somenteLeitura](const GridCellInfo &c, GridCellColors &cores) {
        // These four columns are grey whether or not their fields are locked; the other columns
        // turn grey only with the lock.
        if (Contem({u"ORICUS"_s, u"DATA"_s, u"PERICM"_s, u"PERIPI"_s}, c.fieldName)) {
            cores.background = CorDesabilitado();
            cores.foreground = Qt::black;
        } else if (somenteLeitura(c)) {
            cores.background = CorDesabilitado();
        }
        // the supplier's name stays dark on its grey, also while the page is locked
        if (c.fieldName.compare(u"NOMCLI"_s, Qt::CaseInsensitive) == 0)
            cores.foreground = Qt::black;
    });
    ui->gdKit->SetOnCellColor([somenteLeitura, inativo](const GridCellInfo &c, GridCellColors &cores) {
        if (somenteLeitura(c) || inativo())
            cores.background = CorDesabilitado();
    });
    ui->ICM->SetOnCellColor([inativo](const GridCellInfo &c, GridCellColors &cores) {
        // This grid does not ask for the read-only flag: its supplier columns are grey in either
        // state, and the rest only for an inactive item.
        if (Contem({u"FILFOR"_s, u"CODFOR"_s, u"NOMCLI"_s, u"SEQUEN"_s}, c.fieldName) || inativo())
            cores.background = CorDesabilitado();
    });
    ui->gdPreco->SetOnCellColor([somenteLeitura, inativo](const GridCellInfo &c, GridCellColors &cores) {
        // A null TABATV is not "D", so such a row keeps its normal colours. DESPRE is grey
        // whatever the row holds.
        const QVariant tabatv = c.Value(u"TABATV"_s);
        if ((!tabatv.isNull() && tabatv.toString() == u"D"_s) || c.fieldName.compare(u"DESPRE"_s, Qt::CaseInsensitive) == 0
            || inativo()) {
            cores.background = CorDesabilitado();
            cores.foreground = Qt::black;
        }
        // Sets the background alone, so a locked cell outside the cases above keeps the grid's own
        // text colour.
        if (somenteLeitura(c))
            cores.background = CorDesabilitado();
    });
}

void TfrmProduto::mostraPagina(QTabWidget *pagina, QWidget *aba)
{
    // A counter rather than a flag, so that calls may nest: an inner call takes it from 2 back to
    // 1, and the page switch stays silent until the outer one ends.
    ++mudandoPagina_;
    // The guard lowers the counter even when a handler of the page change throws; a count left
    // above zero would silence the user's page changes for good.
    const auto fim = qScopeGuard([this] { --mudandoPagina_; });
    pagina->setCurrentWidget(aba);
}

// Tells which tab is current, not whether it can be seen: pcGrade keeps its current tab while
// pcGeral shows another page. Callers that need both have to ask both.
bool TfrmProduto::paginaVisivel(QTabWidget *pagina, QWidget *aba) const { return pagina->currentWidget() == aba; }

// ---------------------------------------------------------------- header lock and product type

void TfrmProduto::TravaCabecalho(bool trava)
{
    // Only an enabled page control goes back to its first page. The lock below disables pcGeral,
    // so unlocking from that state leaves its page where it was.
    if (ui->pcGeral->isEnabled())
        mostraPagina(ui->pcGeral, ui->tsProduto);
    if (ui->pcProduto->isEnabled())
        mostraPagina(ui->pcProduto, ui->tsCaracteristicas);
    // Controls are found by object name and a name that is not found is skipped in silence, so
    // renaming a control in the form must be repeated in these lists.
    const auto pinta = [this](const QStringList &nomes, const QColor &cor) {
        for (const QString &n : nomes)
            if (auto *w = findChild<QWidget *>(n))
                PintaFundo(w, cor);
    };
    const auto habilita = [this](const QStringList &nomes, bool on) {
        for (const QString &n : nomes)
            if (auto *w = findChild<QWidget *>(n))
                w->setEnabled(on);
    };
    // The key fields are coloured the opposite way to most others: open while the header is
    // locked, greyed while it is edited. Only their colour changes here, not their enabled state.
    const QStringList chave{u"EditFilial"_s, u"EditCodigo"_s};
    // Switched off and on together. chSugSer and edPerSer stay out of this list because, on
    // unlocking, they depend on the product type.
    const QStringList alternados{u"cb_montar"_s, u"chDECIMA"_s, u"chNumExt"_s, u"ckCONTRO"_s,
                                 u"chEntreg"_s,  u"chVALEST"_s, u"cbGrade"_s};
    if (trava) {
        ui->pcGeral->setEnabled(false);
        pinta(chave, CorHabilitado());
        pinta({u"edDESMAT"_s, u"edDESECF"_s, u"edESPMAT"_s, u"edREFBAS"_s, u"cbGrade"_s, u"cbFILMAR"_s, u"DBPRODUTOR"_s,
               u"DBMARPRODUTOR"_s, u"cbBrinde"_s, u"cbSaz"_s, u"cb_montar"_s, u"DBTIPDOC"_s, u"DBCALSUB"_s, u"cbEtique"_s,
               u"cbDATCAD"_s, u"cbXYZ"_s, u"cbABC"_s, u"cbCTR"_s, u"DBDESECO"_s, u"DB_VENPIS"_s, u"DB_VENCOF"_s,
               u"reOBSERVPRO"_s, u"edPerSer"_s, u"DBFLGRED"_s, u"DBCODRGC"_s},
              CorDesabilitado());
        pinta({u"DBCODANP"_s, u"cb_Finalidade"_s}, CorHabilitado());
        habilita(alternados + QStringList{u"chSugSer"_s, u"edPerSer"_s}, false);
        return;
    }
    ui->pcGeral->setEnabled(true);
    pinta(chave, CorDesabilitado());
    pinta({u"edDESMAT"_s, u"cbBrinde"_s, u"cbSaz"_s, u"cb_montar"_s, u"DBCALSUB"_s, u"cbXYZ"_s, u"cbABC"_s, u"cbCTR"_s,
           u"cb_Finalidade"_s, u"DBFLGRED"_s, u"DBCODRGC"_s},
          CorObrigatorio());
    pinta({u"edDESECF"_s, u"edESPMAT"_s, u"edREFBAS"_s, u"cbGrade"_s, u"cbFILMAR"_s, u"DBPRODUTOR"_s, u"DBTIPDOC"_s,
           u"cbEtique"_s, u"cbDATCAD"_s, u"DBDESECO"_s, u"DB_VENPIS"_s, u"DB_VENCOF"_s, u"reOBSERVPRO"_s},
          CorHabilitado());
    // Rebuilds the brand's lines for the current product and sets whether their list is enabled.
    // False keeps the focus where it is and opens no list.
    linhasMarca(false);
    habilita(alternados, true);
    // "1" is the code for a service in the list that ligaPaginas fills. A closed Produto counts as
    // no service.
    const bool servico = dm_->Produto->Active() && dm_->Produto->FieldByName(u"TIPPRO"_s).AsString() == u"1"_s;
    HabilitaCampo(ui->chSugSer, servico);
    HabilitaCampo(ui->edPerSer, servico);
}

void TfrmProduto::cbTipoChange()
{
    // The position stands for the type, so it relies on the order in which ligaPaginas fills the
    // list: 0 material, 1 service, 2 outsourced. With nothing chosen the index is -1 and nothing
    // changes.
    const int tipo = ui->cbTipo->currentIndex();
    if (tipo < 0 || tipo > 2)
        return;
    Query &p = *dm_->Produto;
    const bool material = tipo == 0, servico = tipo == 1, terceirizado = tipo == 2;
    // A service clears account fields further down, and that needs the row in edit. The other
    // types do not start an edit by themselves.
    if (servico && p.Active() && !p.Editing())
        p.Edit();
    ui->DBRETCOF->setVisible(!material);
    {
        // The index is set here to show the row's value, so the list must not signal it as a
        // change.
        const QSignalBlocker bloqueio(ui->cbServico);
        ui->cbServico->setEnabled(servico);
        if (servico) {
            const QString flgser = p.Active() ? p.FieldByName(u"FLGSER"_s).AsString() : QString();
            // An empty FLGSER is shown as "N" but not written to the field. A code missing from
            // the list gives -1, which shows no choice.
            ui->cbServico->setCurrentIndex(ui->cbServico->findData(flgser.isEmpty() ? u"N"_s : flgser));
        } else {
            ui->cbServico->setCurrentIndex(-1);
        }
    }
    ui->cbCODSRV->setEnabled(!material);
    PintaFundo(ui->cbCODSRV, material ? CorHabilitado() : CorObrigatorio());
    ui->cb_Finalidade->setEnabled(material);
    PintaFundo(ui->cb_Finalidade, material ? CorObrigatorio() : CorDesabilitado());
    ui->lb_SRV->setEnabled(!material);
    ui->lbServico->setEnabled(servico);
    for (QComboBox *conta : {ui->DBVENEST, ui->DBCOMEST}) {
        conta->setEnabled(!servico);
        PintaFundo(conta, servico ? CorDesabilitado() : CorHabilitado());
    }
    if (servico) {
        // Index -1 alone may leave typed text in an editable list, above all when the index was -1
        // already, so the text is emptied as well.
        for (QComboBox *conta : {ui->DBVENEST, ui->DBCOMEST}) {
            conta->setCurrentIndex(-1);
            conta->setEditText(QString());
        }
        // Joins the names of the account fields, from FILCTA_VENEST to TIPCTA_COMEST. A field the
        // query lacks is skipped, and one that is already null is not written again.
        for (const QString &s : {u"VENEST"_s, u"COMEST"_s})
            for (const QString &c : {u"FILCTA_"_s, u"SEQCTA_"_s, u"TIPCTA_"_s})
                if (Field *f = p.FindField(c + s); f && !f->IsNull())
                    f->Clear();
    }
    if (!servico) {
        ui->DBRESICM->setEnabled(material);
        ui->cbRESIPI->setEnabled(material);
        ui->chContrato->setEnabled(terceirizado);
        // Written only while the row is already in edit and holds another value, so choosing
        // material while browsing starts no edit and an unchanged value is not written again.
        if (material && p.Active() && p.Editing() && p.FieldByName(u"CONTRA"_s).AsString() != u"F"_s)
            p.FieldByName(u"CONTRA"_s).SetAsString(u"F"_s);
    }
    // the purpose's text last: the writes above show the row's values in its controls again
    if (!material) {
        const QSignalBlocker bloqueio(ui->cb_Finalidade);
        int i = ui->cb_Finalidade->findText(kServicos);
        if (i < 0) {
            // Happens at most once per filling of the list, since later calls find the entry by
            // its text. It is added at the end, hence the index count minus one.
            ui->cb_Finalidade->addItem(kServicos, u"09"_s);
            i = ui->cb_Finalidade->count() - 1;
        }
        ui->cb_Finalidade->setCurrentIndex(i);
    }
}

// ---------------------------------------------------------------- brand, creation date, picture

void TfrmProduto::linhasMarca(bool abreLista)
{
    // The editor's text only decides whether there is a brand; the query's parameters come from
    // the product row. FILMAR and CODMAR must therefore be set in Produto before this is called,
    // which is why the callers run EscolheMarca first.
    Query &linhas = *dm_->qrProdutor;
    Query &p = *dm_->Produto;
    const QString codigo = ui->DBPRODUTOR->text().trimmed();
    bool temLinhas = false;
    // Emptied before the test, so a product without a brand does not keep the previous one's
    // lines.
    ui->DBMARPRODUTOR->clear();
    if (!codigo.isEmpty() && p.Active()) {
        // Closed first, so that Open runs the query again with the new brand.
        linhas.Close();
        linhas.ParamByName(u"FILMAR"_s).SetAsString(p.FieldByName(u"FILMAR"_s).AsString());
        linhas.ParamByName(u"CODMAR"_s).SetAsString(p.FieldByName(u"CODMAR"_s).AsString());
        linhas.Open();
        for (linhas.First(); !linhas.Eof(); linhas.Next())
            ui->DBMARPRODUTOR->AddItem(linhas.FieldByName(u"DESMAR"_s).AsString(),
                                       linhas.FieldByName(u"ITEMAR"_s).AsString());
        temLinhas = !linhas.IsEmpty();
    }
    HabilitaCampo(ui->DBMARPRODUTOR, temLinhas);
    // With lines, the query stays open and the user goes on to choose one. Without them it is
    // closed, and the focus passes to cbBrinde, the next stop.
    if (temLinhas) {
        if (abreLista && ui->DBMARPRODUTOR->isVisible()) {
            ui->DBMARPRODUTOR->setFocus();
            ui->DBMARPRODUTOR->showPopup();
        }
        return;
    }
    linhas.Close();
    if (abreLista && ui->cbBrinde->isEnabled() && ui->cbBrinde->isVisible())
        ui->cbBrinde->setFocus();
}

void TfrmProduto::DBPRODUTORExit()
{
    Query &p = *dm_->Produto;
    const QString texto = ui->DBPRODUTOR->text().trimmed();
    if (!texto.isEmpty() && p.Active()) {
        const QString filial = ui->cbFILMAR->currentData().isValid() ? ui->cbFILMAR->currentData().toString()
                                                                      : ui->cbFILMAR->currentText();
        // Codes are compared padded on the left to six places: "123" becomes three blanks and
        // "123". Unpadded, it would differ from a stored code of that form and the choice would
        // run at every exit. A longer text is not cut.
        const QString codigo = texto.rightJustified(6, u' ');
        // the product's own brand needs no new choice
        if (codigo != p.FieldByName(u"CODMAR"_s).AsString() || filial != p.FieldByName(u"FILMAR"_s).AsString())
            EscolheMarca(filial, codigo, u"MARCA"_s);
    }
    // Runs for an empty text too: the list of lines is then emptied and disabled, and the focus
    // moves on.
    linhasMarca(true);
}

void TfrmProduto::DBPRODUTORCustomDlg()
{
    // Starts with no branch and no code, where DBPRODUTORExit passes on what was typed.
    EscolheMarca(QString(), QString(), u"MARCA"_s);
    // the lines of the brand just chosen show at once
    linhasMarca(true);
}

void TfrmProduto::cbDATCADExit()
{
    Query &p = *dm_->Produto;
    if (!p.Active() || p.FieldByName(u"DATCAD"_s).IsNull())
        return;
    // A date equal to the limit passes; only a later one brings the user back to the field.
    if (p.FieldByName(u"DATCAD"_s).AsDateTime() <= DataHoraServidor())
        return;
    // Both pages come to the front before the focus is set, because a control on a hidden page
    // cannot take it. mostraPagina keeps the page switch from running meanwhile.
    mostraPagina(ui->pcGeral, ui->tsProduto);
    mostraPagina(ui->pcProduto, ui->tsCaracteristicas);
    ui->cbDATCAD->setFocus();
    ShowMessageBox(u"Data de criação deverá ser menor ou igual à data atual."_s, QString(), mb::OK);
}

void TfrmProduto::PegaImagemPro(QString &nomimg)
{
    // The argument is output only. Without an open product it is emptied, and the empty name still
    // goes to carregaImagem, so the picture is handled in both cases.
    nomimg = dm_->Produto->Active() ? dm_->Produto->FieldByName(u"NOMIMG"_s).AsString() : QString();
    carregaImagem(ui->imIMGPRO, nomimg);
}

void TfrmProduto::LimpaNavegador()
{
    ui->wb_Browser->clear();
}

// ---------------------------------------------------------------- the page switch

void TfrmProduto::pcGradeChange(QWidget *origem)
{
    try {
        tiraFoco();
        gdGradeColExit();
        QString nomimg;
        PegaImagemPro(nomimg);

        Query &g = *dm_->Grade;
        // An item counts only with both codes filled in, so a row just inserted and still blank
        // leaves the panels below disabled.
        const bool temItem = g.Active() && !g.IsEmpty() && !g.FieldByName(u"CODCOR"_s).AsString().trimmed().isEmpty()
                             && !g.FieldByName(u"CODTAM"_s).AsString().trimmed().isEmpty();
        const bool pode = temItem && (podeAlterar_ || ProdutoNovo);
        for (QWidget *painel : std::initializer_list<QWidget *>{ui->gdRefVenda, ui->gdPreco, ui->pcGradeTP, ui->gdestoque,
                                                                ui->gdKit, ui->gdPxF, ui->gd_Nut, ui->gd_Itp})
            painel->setEnabled(pode);
        ui->ICM->setEnabled(pode && dm_->PxF->Active() && !dm_->PxF->IsEmpty());

        // Stays valid to the end of the method, because the returns to the items below change
        // pcGrade and not pcGeral.
        const bool naGrade = paginaVisivel(ui->pcGeral, ui->tsgrade);
        // The caption selects the work, so a tab renamed in the form must be renamed here as well.
        const QString aba = SemAtalho(ui->pcGrade->tabText(ui->pcGrade->currentIndex()));
        const auto volta = [this] { mostraPagina(ui->pcGrade, ui->tsItens); };
        // the tab's part with its permission, or its message and back to the items
        const auto permitida = [&volta](int numero, const QString &nome, const std::function<void()> &parte) {
            if (Permite(numero, nome))
                parte();
            else
                volta();
        };
        // With CODCOR 3 and CODTAM 12 this reads "CODCOR = 3 AND CODTAM = 12". The price list and
        // the cost rows both use it as their filter.
        const QString item = u"CODCOR = "_s + g.FieldByName(u"CODCOR"_s).AsString().trimmed() + u" AND CODTAM = "_s
                             + g.FieldByName(u"CODTAM"_s).AsString().trimmed();
        if (aba == u"Fornecedores"_s) {
            FiltraFornecedoresItemGrade();
        } else if (aba == u"Informações Nutricionais-1"_s) {
            permitida(314, u"314 - Cadastrar informações nutricionais"_s, [this] { PreparaNutricaoItemGrade(); });
        } else if (aba == u"Dados para Compra"_s) {
            PreparaReferenciasCompra();
        } else if (aba == u"Referências de Venda"_s) {
            FiltraReferenciasVenda();
        } else if (aba == u"Tabelas de Preço"_s) {
            CriaPrecosFaltantes();
            CompletaPrecosItemGrade();
            const QString filtro = temItem ? item : QString();
            Query &preco = *dm_->Preco;
            // The filter is set again only when its text differs, so coming back to the tab for
            // the same item does not filter anew. It is off while the text changes.
            if (filtro != preco.Filter()) {
                preco.SetFiltered(false);
                preco.SetFilter(filtro);
                preco.SetFiltered(true);
            }
        } else if (aba == u"Personalizado"_s) {
            FiltraPersonalizadoItemGrade();
            PreparaPersonalizadoGrade();
        } else if (aba == u"Estoque"_s) {
            PreparaEstoqueItemGrade();
        } else if (aba == u"Similares"_s) {
            permitida(312, u"312 - Acessar produtos similares"_s, [this] { FiltraSimilaresItemGrade(); });
        } else if (aba == u"Kit-0"_s) {
            if (naGrade)
                PreparaKitItemGrade();
        } else if (aba == u"Sugerir ao Vender"_s) {
            // Changes of pcGeral arrive here too, while pcGrade keeps its tab. Without this test a
            // user on another page could get a permission message for a tab that is not in view.
            if (naGrade)
                permitida(288, u"288 - Acesso a sugerir ao vender"_s, [this] { FiltraSugestoesVenda(); });
        }

        if (paginaVisivel(ui->pcGeral, ui->tsProduto)
            && SemAtalho(ui->pcProduto->tabText(ui->pcProduto->currentIndex())) == u"Sug. ao Vender"_s) {
            if (Permite(288, u"288 - Acesso a sugerir ao vender"_s))
                FiltraSugestoesVenda();
            else
                mostraPagina(ui->pcProduto, ui->tsCaracteristicas);
        }
        // Read again because a refused permission above may have moved pcGrade back to the items;
        // aba still holds the old caption.
        const QString abaAgora = SemAtalho(ui->pcGrade->tabText(ui->pcGrade->currentIndex()));
        // The permission comes last in the condition, so its message appears only when this tab is
        // really shown.
        if (naGrade && abaAgora == u"Variações de Custo"_s && !Permite(311, u"311 - Cadastrar variações de custo"_s))
            volta();
        if (SemAtalho(ui->pcGrade->tabText(ui->pcGrade->currentIndex())) == u"Índices Técnicos de Produção-2"_s)
            permitida(341, u"341 - Cadastrar índice técnico de produção "_s, [this] { PreparaIndicesProducao(); });

        Query &custo = *dm_->qrCusto;
        // With no item rows at all the cost rows show unfiltered. A row that lacks one of its
        // codes matches neither branch and leaves the filter as it was.
        if (!g.Active() || g.IsEmpty()) {
            custo.SetFiltered(false);
        } else if (temItem) {
            custo.SetFilter(item);
            custo.SetFiltered(true);
        }
        // Placed after the permission checks, so a return to the items after a refusal is seen
        // here as well, and an empty grade starts its first item.
        if (naGrade && paginaVisivel(ui->pcGrade, ui->tsItens) && gradeVazia())
            btInsereGradeClick();
        // origem may be null. The focus goes to the page control and then one step along the tab
        // order, so that control must be able to take it, or the step would start from somewhere
        // else.
        if (origem && origem->isEnabled() && origem->isVisible() && origem->focusPolicy() != Qt::NoFocus) {
            origem->setFocus();
            focusNextChild();
        }
    } catch (...) {
        // A failure in one part also skips the steps after it, such as the cost filter and the
        // focus.
        MostraFalha(std::current_exception());
    }
}
