/*
 * Lets the user choose recipients, a subject and a text for a report, and queues the message in
 * the database instead of sending it. AbreRelacaoEmails opens the data module's queries, runs the
 * dialog modally and, however it ends, closes the queries and deletes the temporary report.
 * Confirma passes control to GravaEmail, which stores a copy of the report and writes one message
 * row and one attachment row per recipient in a single unit of work. The grid and the saving code
 * share the data module that Modulo finds or creates, so the code reaches it through that method.
 */
#include "shell/ljfreeml.h"

#include "foundation/ljspliter.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusalar.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljdreeml.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "shell/ljinicio.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kErro = u"ERRO"_s;

// The recipient column's editor: an editable combo (cbEmail) over the partner's addresses,
// so an address may be picked or typed.
class EmailDelegate : public QStyledItemDelegate {
public:
    EmailDelegate(TdmRelacaoEmails *dm, QObject *parent) : QStyledItemDelegate(parent), dm_(dm) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(u"cbEmail"_s);
        combo->setEditable(true);
        // A typed address goes only to the edited row and is not added to the combo's list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        Query *q = dm_ ? dm_->qr_Emails : nullptr;
        if (q && q->Active()) {
            const int campo = q->FieldByName(u"E_MAIL"_s).Index();
            // Reads the rows by number instead of stepping through the query. With no data module
            // or a closed query the combo stays empty, and an address can still be typed.
            for (int i = 0; i < q->RecordCount(); ++i)
                combo->addItem(q->ValueAt(i, campo).toString().trimmed());
        }
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // currentText covers both a picked and a typed address. Trimming here keeps stray blanks
        // out of the recipient row.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText().trimmed(), Qt::EditRole);
    }

private:
    // Turns null by itself when the data module is destroyed, which createEditor checks before it
    // uses the module.
    QPointer<TdmRelacaoEmails> dm_;
};

QToolButton *botaoLateral(QWidget *parent, const QString &nome, const QString &texto, const QString &dica)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(60);
    return b;
}

} // namespace

// Builds the widgets only. The grid has no data set yet; Modulo() binds it the first time the data
// module is needed.
TfrmRelacaoEmails::TfrmRelacaoEmails(QWidget *parent, TdmRelacaoEmails *dm) : QDialog(parent), dm_(dm)
{
    setObjectName(u"frmRelacaoEmails"_s);
    setWindowTitle(u"Relação de e-mails para envio"_s);
    resize(560, 420);

    auto *raiz = new QVBoxLayout(this);
    auto *lbAssunto = new QLabel(u"Assunto:"_s, this);
    edAssunto = new QLineEdit(this);
    edAssunto->setObjectName(u"edAssunto"_s);
    lbAssunto->setBuddy(edAssunto);
    raiz->addWidget(lbAssunto);
    raiz->addWidget(edAssunto);

    auto *meio = new QHBoxLayout;
    auto *colunaTexto = new QVBoxLayout;
    auto *lbCorpo = new QLabel(u"Corpo do E-mail:"_s, this);
    meCorpo = new QTextEdit(this);
    meCorpo->setObjectName(u"meCorpo"_s);
    meCorpo->setAcceptRichText(true);
    lbCorpo->setBuddy(meCorpo);
    colunaTexto->addWidget(lbCorpo);
    colunaTexto->addWidget(meCorpo, 1);
    dgRelEmail = new DBGrid(this);
    dgRelEmail->setObjectName(u"dgRelEmail"_s);
    colunaTexto->addWidget(dgRelEmail, 1);
    meio->addLayout(colunaTexto, 1);

    ljSplitter1 = new TljSplitter(this, alRight);
    ljSplitter1->setObjectName(u"ljSplitter1"_s);
    meio->addWidget(ljSplitter1);

    auto *lateral = new QWidget(this);
    lateral->setObjectName(u"pnLateral"_s);
    auto *colunaBotoes = new QVBoxLayout(lateral);
    colunaBotoes->setContentsMargins(0, 0, 0, 0);
    btInsereGrade = botaoLateral(lateral, u"btInsereGrade"_s, u"Inclui"_s, u"Incluir e-mail"_s);
    btApagaGrade = botaoLateral(lateral, u"btApagaGrade"_s, u"Exclui"_s, u"Excluir e-mail"_s);
    colunaBotoes->addWidget(btInsereGrade);
    colunaBotoes->addWidget(btApagaGrade);
    colunaBotoes->addStretch(1);
    meio->addWidget(lateral);
    raiz->addLayout(meio, 1);

    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    bt_Cancelar = new QPushButton(u"&Cancelar (Esc)"_s, this);
    bt_Cancelar->setObjectName(u"bt_Cancelar"_s);
    bt_Cancelar->setToolTip(u"Retorna. Via teclado use Esc"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the subject
    // line would then press one of them.
    bt_Cancelar->setAutoDefault(false);
    bt_Ok = new QPushButton(u"O&K (F12)"_s, this);
    bt_Ok->setObjectName(u"bt_Ok"_s);
    bt_Ok->setToolTip(u"Confirma. Via teclado use F12"_s);
    bt_Ok->setAutoDefault(false);
    rodape->addWidget(bt_Cancelar);
    rodape->addWidget(bt_Ok);
    raiz->addLayout(rodape);

    connect(bt_Ok, &QPushButton::clicked, this, &TfrmRelacaoEmails::Confirma);
    connect(bt_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btInsereGrade, &QToolButton::clicked, this, &TfrmRelacaoEmails::InsereLinha);
    connect(btApagaGrade, &QToolButton::clicked, this, &TfrmRelacaoEmails::ApagaLinha);

    // Key events go to the widget that has the focus, so the filter sits on each of these to catch
    // F12 and Esc before the widget handles them. The text editor's viewport is a widget of its
    // own and is listed too.
    for (QWidget *w : {static_cast<QWidget *>(dgRelEmail), static_cast<QWidget *>(edAssunto),
                       static_cast<QWidget *>(meCorpo), meCorpo->viewport(), static_cast<QWidget *>(this)})
        w->installEventFilter(this);
}

TfrmRelacaoEmails::~TfrmRelacaoEmails() = default;

// Finds the data module in a fixed order: the one already held, then the application's registered
// dmRelacaoEmails, then one owned by this dialog. The own module is a child of the dialog and is
// destroyed with it.
TdmRelacaoEmails *TfrmRelacaoEmails::Modulo()
{
    if (!dm_)
        dm_ = qobject_cast<TdmRelacaoEmails *>(LocalizaObjetoAplicacao(u"dmRelacaoEmails"_s));
    if (!dm_) {
        if (!dmProprio_)
            dmProprio_ = new TdmRelacaoEmails(this);
        dm_ = dmProprio_;
    }
    // Binds only when the data set differs, so the many calls to Modulo() neither reset the grid
    // nor pile up delegates. Column 0 is the address column that gets the combo editor.
    if (dgRelEmail->DataSet() != dm_->qr_RelEmail) {
        dgRelEmail->SetDataSet(dm_->qr_RelEmail);
        dgRelEmail->setItemDelegateForColumn(0, new EmailDelegate(dm_, dgRelEmail));
    }
    return dm_;
}

// Returns true only when the dialog was accepted, which Confirma does only after the message has
// been queued. The three arguments are kept in members because PreparaExibicao and GravaEmail read
// them later.
bool TfrmRelacaoEmails::AbreRelacaoEmails(const QString &FILCLI, const QString &CODCLI, const QString &relatorio)
{
    FilialCliente = FILCLI;
    CodigoCliente = CODCLI;
    NomeRelatorio = relatorio;
    TdmRelacaoEmails *dm = Modulo();
    bool confirmado = false;
    try {
        dm->AbreConsultas(FILCLI, CODCLI);
        dgRelEmail->SetColumnTitle(u"E_MAIL"_s, u"E-mail"_s);
        edAssunto->clear();
        meCorpo->clear();
        PreparaExibicao();
        confirmado = ExecModal(*this) == QDialog::Accepted;
    } catch (...) {
        // The same clean-up as on the normal path, done before the exception goes on to the
        // caller, so neither open queries nor the report file stay behind.
        dm->FechaConsultas();
        ApagaArquivoTemporario();
        throw;
    }
    dm->FechaConsultas();
    ApagaArquivoTemporario();
    return confirmado;
}

void TfrmRelacaoEmails::PreparaExibicao()
{
    TdmRelacaoEmails *dm = Modulo();
    // The name is compared in lower case, so the caller's spelling does not matter. For another
    // report, or a partner without addresses, the recipient list is left as it was opened.
    if (NomeRelatorio.toLower() != u"frmreportsugestao"_s || !dm->qr_EmailCli->Active() || dm->qr_EmailCli->IsEmpty())
        return;
    dm->qr_EmailCli->First();
    const QString endereco = dm->qr_EmailCli->FieldByName(u"E_MAIL"_s).AsString().trimmed();
    if (endereco.isEmpty())
        return;
    // Suggests the partner's first address as a normal recipient row, which the user may still
    // change or delete.
    dm->qr_RelEmail->Append();
    dm->qr_RelEmail->FieldByName(u"E_MAIL"_s).SetAsString(endereco);
    dm->PostaDestinatario();
}

void TfrmRelacaoEmails::Confirma()
{
    // A value still in the grid's editor is written to its row first.
    const QModelIndex atual = dgRelEmail->currentIndex();
    // With no current cell there is no editor to save. Otherwise the row must get its value now,
    // because GravaEmail reads the recipients from the data set and not from the grid.
    if (atual.isValid()) {
        if (QWidget *editor = dgRelEmail->indexWidget(atual)) {
            QAbstractItemDelegate *delegado = dgRelEmail->itemDelegateForColumn(atual.column());
            (delegado ? delegado : dgRelEmail->itemDelegate())->setModelData(editor, dgRelEmail->model(), atual);
        }
    }
    // Moves the focus on, so the field being left sees a focus change before its data is read.
    focusNextChild();
    if (GravaEmail())
        accept();
}

// Checks subject, sender and recipients first, then stores the report and writes the rows. It
// returns false after telling the user what is wrong, and the dialog then stays open with
// everything typed so far.
bool TfrmRelacaoEmails::GravaEmail()
{
    TdmRelacaoEmails *dm = Modulo();
    // Blanks alone count as no subject, but the text is stored below exactly as typed.
    if (edAssunto->text().trimmed().isEmpty()) {
        ExibeMensagem(u"O assunto é obrigatório e não foi informado!"_s, kAviso, TipoMensagem::Erro);
        edAssunto->setFocus();
        return false;
    }

    QString armazenado;   // full path of the stored file, removed again when nothing is queued
    try {
        dm->LigaBanco();
        const QString remetente = dm->EmailRemetente();
        if (remetente.isEmpty()) {
            ExibeMensagem(u"E-mail de usuário para remetente deve estar preenchido."_s + u"\r\n"_s
                              + u"Cadastre o e-mail no cadastro de usuários."_s,
                          kAviso, TipoMensagem::Aviso);
            return false;
        }
        // A recipient row still being edited is posted first, so that the list read next includes
        // it.
        dm->PostaDestinatario();
        const QStringList destinatarios = dm->Destinatarios();
        if (destinatarios.isEmpty()) {
            ExibeMensagem(u"Digite pelo menos um email para destino."_s, kErro, TipoMensagem::Erro);
            return false;
        }

        Connection &banco = SharedDatabase();
        // Begun after the last early return, so none of those checks can leave with a unit of work
        // under way.
        UnitOfWork trabalho(banco, UnitOfWork::WhenOpen::TakeOver);

        const QString origem = QDir(PastaTemporaria()).filePath(kArquivoRelatorioEmail);
        TljSalvaArqServidor salvador(QCoreApplication::instance(), &banco, u"Emails"_s, origem, true, true);
        salvador.Salva(true, QString(), armazenado);
        // An empty path and a path with no file behind it are treated alike. The handler below
        // recognises this error by its exact text, so the two strings must stay equal.
        if (armazenado.isEmpty() || !QFileInfo::exists(armazenado))
            throw Exception(u"Arquivo em anexo não existe."_s);

        dm->qr_cfg->Close();
        dm->qr_cfg->Open();
        const QString publico = dm->qr_cfg->IsEmpty()
                                    ? QString()
                                    : dm->qr_cfg->FieldByName(u"PATH_ARQUIVOS"_s).AsString().trimmed();
        dm->qr_cfg->Close();
        // Cuts the configured folder off by its length, which relies on the stored path beginning
        // with it. With "/srv/arq/" (9 characters), "/srv/arq/Emails/a.pdf" becomes
        // "Emails/a.pdf"; with no folder configured the full path is kept.
        const QString anexo = armazenado.mid(publico.length());

        // Read once before the loop, so the rows for all recipients carry the same time.
        const QDateTime agora = DataHoraServidor();
        if (!dm->qrAnexos->Active())
            dm->qrAnexos->Open();
        // Each recipient gets a message with its own sequence. Two addresses give two TT_MAI rows
        // and two attachment rows, both pointing to the one stored file.
        for (const QString &destino : destinatarios) {
            const QString sequen = dm->ProximaSequencia();
            Query &uso = UsoGeral();
            // The query is shared by the whole program, so whatever the last user left in it is
            // closed and cleared before the new text is added.
            uso.Close();
            uso.SQL().Clear();
            uso.SQL().Add(u"INSERT INTO TT_MAI (DATSOL, EXCLUI, MAI_TO, MAI_CB, MAI_FR, ASSUNT, TEXTOS, CODFIL, "
                          "SEQUEN, FILCLI, CODCLI, FILUSU, CODUSU, TIPMSG)"_s);
            uso.SQL().Add(u"VALUES (:DATSOL, :EXCLUI, :MAI_TO, :MAI_CB, :MAI_FR, :ASSUNT, :TEXTOS, :CODFIL, "
                          ":SEQUEN, :FILCLI, :CODCLI, :FILUSU, :CODUSU, :TIPMSG)"_s);
            uso.ParamByName(u"DATSOL"_s).SetAsDateTime(agora);
            uso.ParamByName(u"EXCLUI"_s).SetAsString(u"F"_s);
            uso.ParamByName(u"MAI_TO"_s).SetAsString(destino);
            uso.ParamByName(u"MAI_CB"_s).SetAsString(remetente);
            uso.ParamByName(u"MAI_FR"_s).SetAsString(remetente);
            uso.ParamByName(u"ASSUNT"_s).SetAsString(edAssunto->text());
            // The editor accepts formatted text, but only its plain text is stored.
            DefineParametroMemo(uso.ParamByName(u"TEXTOS"_s), meCorpo->toPlainText());
            uso.ParamByName(u"CODFIL"_s).SetAsString(FilialTrabalho);
            uso.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
            uso.ParamByName(u"FILCLI"_s).SetAsString(FilialCliente);
            uso.ParamByName(u"CODCLI"_s).SetAsString(CodigoCliente);
            uso.ParamByName(u"FILUSU"_s).SetAsString(UsuarioFilial);
            uso.ParamByName(u"CODUSU"_s).SetAsString(UsuarioCodigo);
            uso.ParamByName(u"TIPMSG"_s).SetAsString(u"T"_s);
            uso.ExecSQL();
            uso.Close();

            dm->qrAnexos->Append();
            dm->qrAnexos->FieldByName(u"CODFIL"_s).SetAsString(FilialTrabalho);
            // The same sequence as the message's SEQUEN; together with CODFIL it ties the
            // attachment to its message.
            dm->qrAnexos->FieldByName(u"SEQMAI"_s).SetAsString(sequen);
            dm->qrAnexos->FieldByName(u"NOMANX"_s).SetAsString(kArquivoRelatorioEmail);
            dm->qrAnexos->FieldByName(u"ANEXO"_s).SetAsString(anexo);
            dm->qrAnexos->Post();
        }
        // through the unit's connection: its commit settles the rows, a failure leaves them
        banco.ApplyUpdates({dm->qrAnexos});
        // The attachment rows must be applied before this commit, or the messages would be queued
        // without them.
        trabalho.Commit();
        dm->qrAnexos->Close();
        return true;
    } catch (const std::exception &erro) {
        // Stack unwinding has already destroyed the unit of work here. The attachment rows still
        // held in the query are dropped, so that a second try does not write them again.
        if (dm->qrAnexos->Active()) {
            dm->qrAnexos->CancelUpdates();
            dm->qrAnexos->Close();
        }
        // Nothing was queued: the stored copy would only be an orphan.
        if (!armazenado.isEmpty())
            QFile::remove(armazenado);
        const QString texto = ExceptionText(erro);
        if (texto == u"Arquivo em anexo não existe."_s)
            ExibeMensagem(texto, kErro, TipoMensagem::Erro);
        else
            ShowMessageBox(texto, TituloSistema, mb::OK);
        return false;
    }
}

void TfrmRelacaoEmails::InsereLinha()
{
    TdmRelacaoEmails *dm = Modulo();
    if (!dm->qr_RelEmail->Active())
        return;
    dm->IncluiLinha();
    dgRelEmail->setFocus();
    // The new row's line is known only after IncluiLinha. Making it current puts the user on the
    // row to fill in.
    const QModelIndex nova = dgRelEmail->model()->index(dgRelEmail->CurrentLine(), 0);
    if (nova.isValid())
        dgRelEmail->setCurrentIndex(nova);
}

void TfrmRelacaoEmails::ApagaLinha()
{
    TdmRelacaoEmails *dm = Modulo();
    if (!dm->qr_RelEmail->Active())
        return;
    const DataSetState estado = dm->qr_RelEmail->State();
    // A row still being inserted is not in the data set yet, so it is cancelled instead of
    // deleted.
    if (estado == DataSetState::Insert) {
        dm->qr_RelEmail->Cancel();
        return;
    }
    if (!dm->qr_RelEmail->IsEmpty())
        dm->qr_RelEmail->Delete();
}

// A missing file is no error. A failed removal is shown to the user and not thrown, so it does not
// change the dialog's result or replace an exception already on its way.
void TfrmRelacaoEmails::ApagaArquivoTemporario()
{
    // Only the report this dialog was opened for: other screens' files stay.
    const QString arquivo = QDir(PastaTemporaria()).filePath(kArquivoRelatorioEmail);
    if (QFileInfo::exists(arquivo) && !QFile::remove(arquivo))
        ExibeMensagem(u"Erro ao excluir arquivo temporario "_s + IncluiBarraFinal(PastaTemporaria()) + kArquivoRelatorioEmail,
                      kErro, TipoMensagem::Erro);
}

bool TfrmRelacaoEmails::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        // The keypad flag is ignored, but Shift, Ctrl or Alt with F12 or Esc is left to the normal
        // handling.
        const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier && tecla->key() == Qt::Key_F12) {
            Confirma();
            // True ends the event here, so the focused widget does not act on the same key as
            // well.
            return true;
        }
        if (mods == Qt::NoModifier && tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool AbreRelacaoEmails(const QString &FILCLI, const QString &CODCLI, const QString &NomeRelatorio)
{
    // The cast gives null both when no such object is found and when it is of another class. The
    // dialog below then serves for this one call and is destroyed on return, along with a data
    // module it created for itself.
    auto *dialogo = qobject_cast<TfrmRelacaoEmails *>(LocalizaObjetoAplicacao(u"frmRelacaoEmails"_s));
    if (dialogo)
        return dialogo->AbreRelacaoEmails(FILCLI, CODCLI, NomeRelatorio);
    TfrmRelacaoEmails proprio;
    return proprio.AbreRelacaoEmails(FILCLI, CODCLI, NomeRelatorio);
}

// The names registered here are the ones Modulo() and AbreRelacaoEmails look up. Each factory
// passes on its parent or owner, so Qt's object tree deletes what it creates.
void RegistraFormulariosRelacaoEmails()
{
    AbreRelacaoEmailsHook() = AbreRelacaoEmails;   // the report viewer's "Enviar"
    RegistraFormulario(u"frmRelacaoEmails"_s, [](QWidget *parent) { return new TfrmRelacaoEmails(parent); });
    RegistraObjeto(u"dmRelacaoEmails"_s, [](QObject *owner) { return new TdmRelacaoEmails(owner); });
}
