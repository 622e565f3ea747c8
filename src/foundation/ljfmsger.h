// The error form: every exception that reaches the program's handler, and every error of a
// dataset's post, delete or cached-update apply, ends here. The error is written to the
// message log; a database error is turned, where possible, into a Portuguese sentence that
// names the table and the column as the data dictionary calls them, shown in this small
// modal form that can switch to the server's own text.
#pragma once
#include <QDialog>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <memory>

class Query;
class Connection;
class EDatabaseError;
class QTextBrowser;
class QToolBar;
class QToolButton;
enum class UpdateKind;
enum class UpdateAction;

// Work record of one translation.
struct TmsgDBErro {
    int Tipo = 6;                // 0 primary key, 1 foreign key, 2 check, 3 not null,
                                 // 4 alternate key, 5 unique, 6 not translated,
                                 // 7 text longer than its column, 8 number beyond its column,
                                 // 9 another rule of the data, 10 a text that is no number,
                                 // 11 a text that is no date
    QString Tabela1;             // first table's physical name (empty: not known)
    QString Nome2;               // second table's physical name, or the column's name (empty:
                                 // not known)
    QString UsuarioTabela1;      // first table's user name
    QString Usuario2;            // second table's or column's user name
    QString Limite;              // 7: the column's characters; 8: its digits before the comma;
                                 // 10 and 11: the text the server could not read
};

class TfrmMsgDBError : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMsgDBError(QWidget *parent = nullptr);
    ~TfrmMsgDBError() override;

    // Makes this form the program's exception handler (the widgets' error handler too).
    void FormCreate();
    // The form made the handler by FormCreate (null before).
    static TfrmMsgDBError *Instancia();
    // What the program's event loop calls for an exception that reached it.
    static void TrataExcecaoAplicacao(const std::exception &erro);

    // The handler: logs, translates and shows.
    void TrataExcecao(QObject *sender, const std::exception &erro);
    // The same with the caller's sentence before the text shown, translated or not (what was
    // being done: "Erro ao gravar romaneio!\r\nErro: ").
    void TrataExcecao(QObject *sender, const std::exception &erro, const QString &contexto);
    // Dataset hooks: the error goes to the handler and the operation stops without a
    // second message.
    void ErroAtualizacao(Query &dataSet, const EDatabaseError &erro, UpdateKind tipo, UpdateAction &acao);
    void ErroDataSet(Query &dataSet, const EDatabaseError &erro, UpdateAction &acao);
    // Routes a dataset's errors here: the update error always, the post and delete errors
    // when todos.
    void LigaDataSet(Query &dataSet, bool todos);

    void FormActivate();
    void btDetalheClick();
    void btOkClick();

    // The translation of a server error into the sentence (false: not translated).
    bool Traduz(const EDatabaseError &erro, QString &traduzida);
    // The constraint name a server text speaks of (empty when none).
    static QString NomeRestricao(const QString &mensagem);
    // The sentence of a work record.
    static QString MontaMensagem(const TmsgDBErro &registro);
    // The untranslated text of an error: the server's message and its DETAIL line.
    static QString TextoOriginal(const EDatabaseError &erro);

    const QString &TextoTraduzido() const { return traduzida_; }
    const QString &TextoNaoTraduzido() const { return original_; }
    QString TextoExibido() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool traduzRestricao(const QString &nome, QString &traduzida);
    // A constraint or unique index named in a PostgreSQL message, found in the catalogue: the
    // table and columns it guards named by the dictionary (else by their own names).
    bool traduzCatalogo(const QString &mensagem, QString &traduzida);
    // A value too long (22001) or too large (22003) for its column.
    bool traduzValor(const EDatabaseError &erro, QString &traduzida);
    // The dictionary's names of a table (TT_ARQ by its physical name) and of its columns.
    QString tituloTabela(const QString &tabela);
    QString nomesColunas(const QString &tabela, const QStringList &colunas);
    bool localizaTabela(const QString &codigo, const QString &restoNome, QString &fisico, QString &usuario);
    QString usuarioColuna(const QString &tabela, const QString &coluna);
    Connection &conexaoDicionario();

    QTextBrowser *Quadro;
    QToolBar *ToolBar1;
    QToolButton *btDetalhe;
    QToolButton *btOk;
    Query *DicionarioTbl;
    Query *DicionarioCol;

    QString traduzida_;
    QString original_;
    bool exibeOriginal_ = false;   // what the button shows next
    bool emTratamento_ = false;
    std::unique_ptr<Connection> conexaoPropria_;
};
