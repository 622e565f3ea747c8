/*
 * Shows exceptions to the user and turns database errors into Portuguese sentences that name
 * tables and columns by their titles in the TT_ARQ and TT_LAY dictionary tables. An exception
 * arrives through the registered widget handler, a dataset's error events or a direct call, is
 * logged, and if it carries an SQLSTATE goes to Traduz, which tries fixed phrases, constraint
 * names, the PostgreSQL catalogue and value errors in turn. The routes that look names up fill a
 * TmsgDBErro, from which MontaMensagem builds the sentence. The dialog then switches between that
 * sentence and the server's text, both kept in members. FormCreate has to run before the static
 * entry points can reach a dialog; until then errors go to HandleWidgetError.
 */
#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuupsql.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QObject>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace {

// The dialog that last ran FormCreate, or null before that and once that dialog is destroyed. The
// pointer does not own it.
TfrmMsgDBError *g_instancia = nullptr;

// Separates lines inside stored and built messages; btDetalheClick changes it to a plain "\n"
// before display.
const QString kQuebra = QStringLiteral("\r\n");

// Replaces only the first occurrence, keeping case.
QString trocaPrimeira(QString texto, const QString &de, const QString &para)
{
    const int pos = texto.indexOf(de);
    // When the searched text is absent the input comes back unchanged, so calls can be chained
    // without checking each one.
    if (pos >= 0)
        texto.replace(pos, de.size(), para);
    return texto;
}

// Lower-case letters do not count as part of a name, which is why NomeRestricao converts its text
// to upper case before scanning.
bool caractereDeNome(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
           || c == QLatin1Char('_');
}

// The table family rules of a not-null name: TT_ goes, TD_ becomes D, TL_ L, TW_ W, TP_ P,
// TR_ R; a name with none of them is not translated.
QString aplicaFamilia(QString nome)
{
    // The search matches anywhere in the name, since the table family follows the NN_ prefix:
    // "NN_TT_GRA_CODGRA" becomes "NN_GRA_CODGRA".
    if (nome.contains(QStringLiteral("TT_")))
        return nome.remove(QStringLiteral("TT_"));
    // The family letter stays joined to the table code: "NN_TL_GRA_CODGRA" becomes
    // "NN_LGRA_CODGRA", and localizaTabela later takes the four-character code "LGRA" apart.
    const char *familias[][2] = {{"TD_", "D"}, {"TL_", "L"}, {"TW_", "W"}, {"TP_", "P"}, {"TR_", "R"}};
    for (const auto &f : familias)
        if (nome.contains(QLatin1String(f[0])))
            return nome.replace(QLatin1String(f[0]), QLatin1String(f[1]));
    // An empty name makes Traduz skip the dictionary lookup by constraint name.
    return QString();
}

// P0001 is the state PL/pgSQL gives a RAISE EXCEPTION that names no code. States beginning with Z
// are treated the same way: the message text is shown as it came.
bool estadoAplicacao(const QString &estado)
{
    return estado == QStringLiteral("P0001") || estado.startsWith(QLatin1Char('Z'));
}

// Server errors whose sentence depends only on their state: the state and what the user reads.
struct FrasePorEstado {
    // Compared with the whole SQLSTATE, not with its two-character class.
    const char *estado;
    const char *frase;   // UTF-8
};
const FrasePorEstado kFrasesPorEstado[] = {
    // two sessions each waited for a row the other held: the server ended one of them
    {"40P01", "Não foi possível concluir a operação: outra estação está gravando os mesmos dados; tente novamente."},
    // a row another session holds was not free at once (NOWAIT) or within the lock wait
    {"55P03", "Não foi possível concluir a operação: outra estação está gravando os mesmos dados; tente novamente."},
};

} // namespace

// Building the dialog does not register it: the global pointer and the widget error handler are
// set in FormCreate.
TfrmMsgDBError::TfrmMsgDBError(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMsgDBError"));
    setWindowTitle(QStringLiteral("Aviso"));
    resize(420, 220);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Quadro = new QTextBrowser(this);
    Quadro->setObjectName(QStringLiteral("Quadro"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btDetalhe = new QToolButton(ToolBar1);
    btDetalhe->setObjectName(QStringLiteral("btDetalhe"));
    btDetalhe->setText(QStringLiteral("&Detalhes"));
    btDetalhe->setToolTip(QStringLiteral("Exibe Detalhes"));
    btOk = new QToolButton(ToolBar1);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setText(QStringLiteral("O&K"));
    btOk->setToolTip(QStringLiteral("Confirma. Via teclado use F12"));
    ToolBar1->addWidget(btDetalhe);
    ToolBar1->addWidget(btOk);
    layout->addWidget(Quadro);
    layout->addWidget(ToolBar1);
    connect(btDetalhe, &QToolButton::clicked, this, &TfrmMsgDBError::btDetalheClick);
    connect(btOk, &QToolButton::clicked, this, &TfrmMsgDBError::btOkClick);
    // Both queries start without a connection; each lookup sets the one that conexaoDicionario
    // picks at that moment, because the choice depends on whether a transaction is open.
    DicionarioTbl = new Query(nullptr, this);
    DicionarioTbl->setObjectName(QStringLiteral("DicionarioTbl"));
    DicionarioCol = new Query(nullptr, this);
    DicionarioCol->setObjectName(QStringLiteral("DicionarioCol"));
}

TfrmMsgDBError::~TfrmMsgDBError()
{
    // Only the registered dialog clears the registration, so destroying an older one leaves a
    // newer one's handler in place. The handler captures this and must not outlive the object.
    if (g_instancia == this) {
        g_instancia = nullptr;
        SetWidgetErrorHandler(nullptr);
    }
    // The queries are deleted here, while the members still exist, because they may be attached to
    // conexaoPropria_. Left to the QObject base destructor, they would go after that connection
    // had already been destroyed.
    delete DicionarioTbl;
    delete DicionarioCol;
    DicionarioTbl = DicionarioCol = nullptr;
}

// Calling this on a second dialog replaces the first one as the target of the global handler.
void TfrmMsgDBError::FormCreate()
{
    g_instancia = this;
    SetWidgetErrorHandler([this](const std::exception &e) { TrataExcecao(nullptr, e); });
}

TfrmMsgDBError *TfrmMsgDBError::Instancia() { return g_instancia; }

// Gives code that holds no dialog pointer the same treatment as the widget handler, and falls back
// to the platform's own handler when no dialog is registered.
void TfrmMsgDBError::TrataExcecaoAplicacao(const std::exception &erro)
{
    if (g_instancia)
        g_instancia->TrataExcecao(nullptr, erro);
    else
        HandleWidgetError(erro);
}

// ---------------------------------------------------------------- the handler

void TfrmMsgDBError::TrataExcecao(QObject *sender, const std::exception &erro)
{
    TrataExcecao(sender, erro, QString());
}

void TfrmMsgDBError::TrataExcecao(QObject *, const std::exception &erro, const QString &contexto)
{
    if (dynamic_cast<const EAbort *>(&erro))
        return;   // a silent exception: the user already saw why
    // The context is joined with no separator, so the caller has to include its own space or line
    // break.
    const QString mensagem = contexto + ExceptionText(erro);
    // The message boxes and the modal dialog run an event loop, so another error can arrive before
    // the first call returns. The nested call leaves original_ and traduzida_ untouched, because
    // the open dialog still reads them when btDetalhe is clicked.
    if (emTratamento_) {
        // An error while an error is being shown: its text, plainly, never a second translation.
        ShowMessageBox(mensagem, QStringLiteral("Erro"), mb::ICONERROR | mb::OK);
        return;
    }
    emTratamento_ = true;
    // Clears the flag on every way out, early returns and exceptions included; a flag left set
    // would send each later error to the plain message box.
    struct Fim {
        bool &flag;
        ~Fim() { flag = false; }
    } fim{emTratamento_};

    QApplication::beep();
    auto *bd = dynamic_cast<const EDatabaseError *>(&erro);
    // Logged before translation, so the log keeps the server's wording and its DETAIL lines even
    // when the user sees only the translated sentence.
    GravaLogErro(bd ? contexto + TextoOriginal(*bd) : mensagem, QStringLiteral("ERRO"), QStringLiteral("Aviso de Erro Geral"));

    // Only errors with an SQLSTATE are translated by Traduz; a database error without one falls
    // through to the text substitutions further down.
    if (bd && !bd->SqlState().isEmpty()) {
        original_ = TextoOriginal(*bd);
        traduzida_ = bd->Message();
        bool traduzido = false;
        // Traduz runs queries of its own and may open a connection, either of which can throw;
        // such a failure must not replace the error being reported.
        try {
            traduzido = Traduz(*bd, traduzida_);
        } catch (...) {
            // The dictionary could not be read: the server's own text is shown below.
            traduzido = false;
        }
        // The context is added after translation because Traduz assigns traduzida_ anew and would
        // overwrite it.
        original_.prepend(contexto);
        traduzida_.prepend(contexto);
        if (traduzido) {
            // The dialog is reused between errors, so it has to be reset to the translated text
            // before it is shown; otherwise it would still hold the previous error.
            FormActivate();
            ExecModal(*this);
        } else {
            ShowMessageBox(original_, QStringLiteral("Erro"), mb::ICONERROR | mb::OK);
        }
        return;
    }
    if (bd) {
        // Each replacement touches the first match only. "X is not a valid value for field Y. The
        // allowed range is 1 to 9" becomes "X não é um valor válido para o campo Y. O intervalo
        // válido é de 1 até 9".
        QString texto = trocaPrimeira(mensagem, QStringLiteral("is not a valid value for field"),
                                      QStringLiteral("não é um valor válido para o campo"));
        texto = trocaPrimeira(texto, QStringLiteral("The allowed range is"), QStringLiteral("O intervalo válido é de"));
        texto = trocaPrimeira(texto, QStringLiteral(" to "), QStringLiteral(" até "));
        texto = trocaPrimeira(texto, QStringLiteral("~"), QStringLiteral(" "));
        ExibeMensagem(texto, QStringLiteral("Erro!"), TipoMensagem::Erro);
        return;
    }
    ShowMessageBox(mensagem, QStringLiteral("Erro"), mb::ICONERROR | mb::OK);
}

// The message is shown first and the action is set to Abort in every case, so the user's reply in
// the dialog does not influence the update.
void TfrmMsgDBError::ErroAtualizacao(Query &, const EDatabaseError &erro, UpdateKind, UpdateAction &acao)
{
    TrataExcecaoAplicacao(erro);
    acao = UpdateAction::Abort;
}

void TfrmMsgDBError::ErroDataSet(Query &, const EDatabaseError &erro, UpdateAction &acao)
{
    TrataExcecaoAplicacao(erro);
    acao = UpdateAction::Abort;
}

void TfrmMsgDBError::LigaDataSet(Query &dataSet, bool todos)
{
    dataSet.OnUpdateError = [this](Query &q, const EDatabaseError &e, UpdateKind k, UpdateAction &a) {
        ErroAtualizacao(q, e, k, a);
    };
    if (todos) {
        dataSet.OnPostError = [this](Query &q, const EDatabaseError &e, UpdateAction &a) { ErroDataSet(q, e, a); };
        dataSet.OnDeleteError = [this](Query &q, const EDatabaseError &e, UpdateAction &a) { ErroDataSet(q, e, a); };
    }
}

// ---------------------------------------------------------------- the form

void TfrmMsgDBError::FormActivate()
{
    // btDetalheClick shows the text the flag selects and then flips it, so starting from false
    // puts the translated text on screen.
    exibeOriginal_ = false;
    btDetalheClick();
}

void TfrmMsgDBError::btDetalheClick()
{
    // exibeOriginal_ false: the translated text goes on screen now.
    if (exibeOriginal_) {
        // Works on a copy, because replace changes the string in place and the member has to keep
        // its "\r\n" breaks.
        Quadro->setPlainText(QString(original_).replace(kQuebra, QStringLiteral("\n")));
        btDetalhe->setText(QStringLiteral("<< Volta"));
        btDetalhe->setToolTip(QStringLiteral("Volta a exibir a mensagem original"));
    } else {
        Quadro->setPlainText(QString(traduzida_).replace(kQuebra, QStringLiteral("\n")));
        btDetalhe->setText(QStringLiteral("Detalhe >>"));
        btDetalhe->setToolTip(QStringLiteral("Exibe mensagem mais técnica"));
    }
    // From here on the flag tells which text the next click will show, not the one on screen.
    exibeOriginal_ = !exibeOriginal_;
}

void TfrmMsgDBError::btOkClick() { done(QDialog::Accepted); }

QString TfrmMsgDBError::TextoExibido() const { return Quadro->toPlainText(); }

// F12 closes the dialog just as btOk does; other keys keep QDialog's behaviour, such as Esc to
// reject.
void TfrmMsgDBError::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F12) {
        btOkClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- translation

QString TfrmMsgDBError::TextoOriginal(const EDatabaseError &erro)
{
    QString texto = erro.Message();
    // Of the full server text only the DETAIL lines are added to the message; HINT, CONTEXT and
    // the rest are left out.
    for (const QString &linha : erro.FullText().split(QLatin1Char('\n'))) {
        const QString l = linha.trimmed();
        // The label's seven characters are cut off: "DETAIL:  Key (codgra)=(5) already exists."
        // adds "Key (codgra)=(5) already exists." on a new line.
        if (l.startsWith(QStringLiteral("DETAIL:")))
            texto += kQuebra + l.mid(7).trimmed();
    }
    return texto;
}

QString TfrmMsgDBError::NomeRestricao(const QString &mensagem)
{
    // Quotes go and letters become upper case so that the marks match and caractereDeNome accepts
    // the characters that follow.
    const QString texto = QString(mensagem).remove(QLatin1Char('"')).toUpper();
    // The order of this list sets the priority, not the position in the text: a PK_ found late
    // wins over an earlier FK_. The forms with an underscore come before the bare UQ, PK and AK,
    // and I_UQ_ before the UQ_ it contains.
    static const QStringList marcas{QStringLiteral("PK_"), QStringLiteral("FK_"), QStringLiteral("CK_"), QStringLiteral("NN_"),
                                    QStringLiteral("AK_"), QStringLiteral("I_UQ_"), QStringLiteral("UQ_"), QStringLiteral("UQ"),
                                    QStringLiteral("PK"), QStringLiteral("AK")};
    for (const QString &marca : marcas) {
        const int pos = texto.indexOf(marca);
        if (pos < 0)
            continue;
        // Reads from the mark up to the first character that cannot belong to a name, such as a
        // space, a dot or a closing parenthesis.
        QString nome = texto.at(pos);
        for (int i = pos + 1; i < texto.size() && caractereDeNome(texto.at(i)); ++i)
            nome += texto.at(i);
        // Brings variants to the three-character prefix traduzRestricao expects: "PKGRA" becomes
        // "PK_GRA", and "I_UQ_PRO_EAN" becomes "UQ_PRO_EAN".
        if (marca == QStringLiteral("UQ") || marca == QStringLiteral("PK"))
            nome.insert(2, QLatin1Char('_'));
        else if (marca == QStringLiteral("I_UQ_"))
            nome = nome.mid(2);
        return nome;
    }
    // Without any mark, only a not-null error is still worth parsing; it names the schema, table
    // and column instead of a constraint.
    if (!texto.contains(QStringLiteral("NULL")))
        return QString();
    for (const char *familia : {"LOJARA.TT_", "LOJARA.TD_", "LOJARA.TL_", "LOJARA.TW_", "LOJARA.TP_", "LOJARA.TR_"}) {
        const int pos = texto.indexOf(QLatin1String(familia));
        if (pos < 0)
            continue;
        // Skips the seven characters of "LOJARA.". With quotes already removed,
        // "LOJARA.TT_GRA.CODGRA)" leaves "TT_GRA.CODGRA)", which becomes "NN_TT_GRA_CODGRA" once
        // the parenthesis is cut, and aplicaFamilia returns "NN_GRA_CODGRA".
        const QString resto = texto.mid(pos + 7);
        const int ponto = resto.indexOf(QLatin1Char('.'));
        if (ponto < 0)
            return QString();
        QString nome = QStringLiteral("NN_%1_%2").arg(resto.left(ponto), resto.mid(ponto + 1));
        const int parentese = nome.indexOf(QLatin1Char(')'));
        if (parentese >= 0)
            nome.truncate(parentese);
        return aplicaFamilia(nome);
    }
    return QString();
}

// Returns true once traduzida holds a sentence for the user; the first rule that succeeds ends the
// search, so the order of the blocks matters. The lookups may throw, which TrataExcecao catches.
bool TfrmMsgDBError::Traduz(const EDatabaseError &erro, QString &traduzida)
{
    const QString estado = erro.SqlState();
    const QString mensagem = erro.Message();
    if (estadoAplicacao(estado)) {
        // Raised by the database's own code: its text is the message.
        if (mensagem.trimmed().isEmpty())
            return false;
        traduzida = mensagem;
        return true;
    }
    for (const FrasePorEstado &f : kFrasesPorEstado)
        if (estado == QLatin1String(f.estado)) {
            traduzida = QString::fromUtf8(f.frase);
            return true;
        }
    QString nome;
    // These patterns match the server's English wording. With PostgreSQL messages in another
    // language a not-null error matches neither, and ends in the general integrity sentence of
    // Tipo 9.
    static const QRegularExpression naoNulo(QStringLiteral("null value in column \"([^\"]+)\" of relation \"([^\"]+)\""));
    static const QRegularExpression restricao(QStringLiteral("constraint \"([^\"]+)\""));
    const QRegularExpressionMatch nn = naoNulo.match(mensagem);
    const QRegularExpressionMatch rm = restricao.match(mensagem);
    bool catalogo = false;
    // State 23502 is the not-null violation, whose text names a column and table but no
    // constraint. Names are put in upper case because usuarioColuna compares them exactly.
    if (estado == QStringLiteral("23502") && nn.hasMatch()) {
        // the table and the column by their own names: the dictionary's titles when it has them
        TmsgDBErro r;
        r.Tipo = 3;
        r.Tabela1 = nn.captured(2).toUpper();
        r.Nome2 = nn.captured(1).toUpper();
        r.UsuarioTabela1 = tituloTabela(r.Tabela1);
        r.Usuario2 = usuarioColuna(r.Tabela1, r.Nome2).trimmed();
        traduzida = MontaMensagem(r);
        return true;
    } else if (estado.startsWith(QStringLiteral("23")) && rm.hasMatch()) {
        // A name of the dictionary's own kind starts with its prefix ("pk_gra", "uq_pro_ean");
        // any other ("tt_ivo_qtdcon_check", "ux_gra_refpro", "tt_loja_pkey") is looked up in the
        // catalogue.
        const QString restricaoNome = rm.captured(1).toUpper();
        // PK, AK and UQ appear without an underscore because NomeRestricao also accepts joined
        // forms such as "pkgra".
        static const QStringList prefixos{QStringLiteral("PK"), QStringLiteral("FK_"), QStringLiteral("CK_"),
                                          QStringLiteral("NN_"), QStringLiteral("AK"), QStringLiteral("UQ"),
                                          QStringLiteral("I_UQ_")};
        // Assumed to be a catalogue name until a prefix matches. The test is on the start of the
        // name, so "tt_loja_pkey" stays with the catalogue although it contains "PK".
        catalogo = true;
        for (const QString &prefixo : prefixos)
            if (restricaoNome.startsWith(prefixo))
                catalogo = false;
        // Passes just the constraint name, not the message, so a mark inside a table name
        // elsewhere in the text cannot be taken for the constraint.
        if (!catalogo)
            nome = NomeRestricao(rm.captured(1));
    } else if (TipoBanco() != 1) {
        // Oracle's texts carry the constraint name somewhere in the message.
        nome = NomeRestricao(mensagem);
    }
    // PostgreSQL's other errors name no constraint: a column "pkx" in a syntax error is not one.
    if (!nome.isEmpty() && traduzRestricao(nome, traduzida))
        return true;
    // a name of any other kind, or one of the dictionary's kind it does not know
    if ((catalogo || !nome.isEmpty()) && rm.hasMatch() && traduzCatalogo(mensagem, traduzida))
        return true;
    // 22001 is text too long for its column and 22003 a number out of range; traduzValor chooses
    // the sentence from the state.
    if ((estado == QStringLiteral("22001") || estado == QStringLiteral("22003")) && traduzValor(erro, traduzida))
        return true;
    // a text the server could not read as a number or a date
    if ((estado == QStringLiteral("22P02") || estado == QStringLiteral("22007") || estado == QStringLiteral("22008"))
        && traduzValor(erro, traduzida))
        return true;
    if (TipoBanco() == 1 && estado.startsWith(QStringLiteral("23"))) {
        // a rule of the data neither the dictionary nor the catalogue describes (a constraint
        // trigger, an exclusion of another kind): what happened, the table when named
        static const QRegularExpression relacao(QStringLiteral("(?:relation|table) \"([^\"]+)\""));
        TmsgDBErro r;
        r.Tipo = 9;
        // When the message names no table the capture is empty, tituloTabela returns empty without
        // a query, and the sentence begins with "O banco de dados".
        r.Tabela1 = relacao.match(mensagem).captured(1).toUpper();
        r.UsuarioTabela1 = tituloTabela(r.Tabela1);
        traduzida = MontaMensagem(r);
        return true;
    }

    // Errors raised by the database's code with a number of 20001 or more (Oracle's text).
    static const QRegularExpression oracle(QStringLiteral("ORA-(\\d{5})"));
    // Oracle stacks several ORA- entries in one text. Entries below 20001 are passed over, and the
    // first one at or above it supplies the sentence.
    auto it = oracle.globalMatch(mensagem);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).toInt() < 20001)
            continue;
        QString texto = mensagem.mid(m.capturedStart());
        const int doisPontos = texto.indexOf(QStringLiteral(": "));
        if (doisPontos >= 0)
            texto = texto.mid(doisPontos + 2);
        // The entry's own code was cut off at ": ", so this finds the next entry: "ORA-20010:
        // Saldo insuficiente" followed by "ORA-06512: ..." keeps just the first sentence.
        const int proximo = texto.indexOf(QStringLiteral("ORA-"));
        if (proximo >= 0)
            texto.truncate(proximo);
        traduzida = texto;
        return true;
    }
    // False makes TrataExcecao show the server's own text in a plain message box.
    return false;
}

bool TfrmMsgDBError::traduzRestricao(const QString &nomeRestricao, QString &traduzida)
{
    // Splits the name at fixed places: "FK_PRO_GRA" gives prefix "FK_", code "PRO" and second part
    // "GRA". "PK_GRA" has no further underscore, so the code is "GRA" and the second part is
    // empty.
    const QString nome = nomeRestricao.toUpper();
    const QString prefixo = nome.left(3);
    const QString resto = nome.mid(3);
    const int sublinhado = resto.indexOf(QLatin1Char('_'));
    const QString codigo = sublinhado < 0 ? resto : resto.left(sublinhado);
    const QString segunda = sublinhado < 0 ? QString() : resto.mid(sublinhado + 1);
    // The position in this list becomes Tipo, so its order must agree with the switch in
    // MontaMensagem: PK 0, FK 1, CK 2, NN 3, AK 4, UQ 5.
    static const QStringList prefixos{QStringLiteral("PK_"), QStringLiteral("FK_"), QStringLiteral("CK_"),
                                      QStringLiteral("NN_"), QStringLiteral("AK_"), QStringLiteral("UQ_")};
    TmsgDBErro r;
    r.Tipo = int(prefixos.indexOf(prefixo));
    if (r.Tipo < 0)
        return false;
    // Returning false here lets Traduz go on to the catalogue lookup.
    if (!localizaTabela(codigo, resto, r.Tabela1, r.UsuarioTabela1))
        return false;
    // For CK, NN, AK and UQ the second part is a column name. It is everything after the first
    // underscore, so it may contain underscores itself.
    if (r.Tipo >= 2) {
        r.Nome2 = segunda;
        r.Usuario2 = usuarioColuna(r.Tabela1, segunda);
    } else if (r.Tipo == 1) {
        // For a foreign key the second part is the code of the referenced table, resolved in the
        // same way as the first.
        if (!localizaTabela(segunda, resto, r.Nome2, r.Usuario2))
            return false;
    }
    // MontaMensagem decides by emptiness whether a title exists, so a title made of spaces has to
    // be reduced to nothing first.
    r.Tabela1 = r.Tabela1.trimmed();
    r.Nome2 = r.Nome2.trimmed();
    r.UsuarioTabela1 = r.UsuarioTabela1.trimmed();
    r.Usuario2 = r.Usuario2.trimmed();
    traduzida = MontaMensagem(r);
    return true;
}

bool TfrmMsgDBError::traduzCatalogo(const QString &mensagem, QString &traduzida)
{
    static const QRegularExpression restricao(QStringLiteral("constraint \"([^\"]+)\""));
    static const QRegularExpression relacao(QStringLiteral("(?:relation|table) \"([^\"]+)\""));
    const QString nome = restricao.match(mensagem).captured(1);
    if (nome.isEmpty())
        return false;
    // The constraint of that name on the table the message names (constraint names repeat
    // from table to table), or the unique index of that name.
    Query q(&conexaoDicionario());
    // The first half reads declared constraints; the second adds unique indexes that back no
    // constraint, and its NOT EXISTS keeps an index from appearing twice. WITH ORDINALITY keeps
    // the columns in key order. The table filter is dropped when TABELA is empty, and it also
    // accepts the referenced table.
    q.SQL().SetText(QStringLiteral(
        "SELECT CAST(c.relname AS TEXT) AS TABELA, CAST(k.contype AS TEXT) AS TIPO, CAST(f.relname AS TEXT) AS REFERIDA,\n"
        "       (SELECT string_agg(CAST(a.attname AS TEXT), ',' ORDER BY x.n)\n"
        "          FROM unnest(k.conkey) WITH ORDINALITY AS x(att, n)\n"
        "          JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = x.att) AS COLUNAS\n"
        "  FROM pg_constraint k\n"
        "  JOIN pg_class c ON c.oid = k.conrelid\n"
        "  LEFT JOIN pg_class f ON f.oid = k.confrelid\n"
        " WHERE k.conname = CAST(:NOME AS TEXT) AND pg_table_is_visible(c.oid)\n"
        "   AND (COALESCE(CAST(:TABELA AS TEXT), '') = '' OR c.relname = CAST(:TABELA AS TEXT)\n"
        "        OR f.relname = CAST(:TABELA AS TEXT))\n"
        "UNION ALL\n"
        "SELECT CAST(c.relname AS TEXT), CASE WHEN x.indisprimary THEN 'p' ELSE 'u' END, NULL,\n"
        "       (SELECT string_agg(CAST(a.attname AS TEXT), ',' ORDER BY o.n)\n"
        "          FROM unnest(CAST(x.indkey AS SMALLINT[])) WITH ORDINALITY AS o(att, n)\n"
        "          JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = o.att)\n"
        "  FROM pg_index x\n"
        "  JOIN pg_class i ON i.oid = x.indexrelid\n"
        "  JOIN pg_class c ON c.oid = x.indrelid\n"
        " WHERE i.relname = CAST(:NOME AS TEXT) AND x.indisunique AND pg_table_is_visible(i.oid)\n"
        "   AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = x.indexrelid AND k.conrelid = x.indrelid)"));
    // Passed in the case the server used, because the catalogue comparison is exact.
    q.ParamByName(QStringLiteral("NOME")).SetAsString(nome);
    // The first table named may be the referenced one: deleting a parent row gives 'update or
    // delete on table "tt_gra" violates foreign key constraint ... on table "tt_pro"', which
    // yields "tt_gra". The query matches that through f.relname.
    q.ParamByName(QStringLiteral("TABELA")).SetAsString(relacao.match(mensagem).captured(1));
    q.Open();
    if (q.IsEmpty())
        return false;
    const QString tipo = q.FieldByName(QStringLiteral("TIPO")).AsString();
    TmsgDBErro r;
    // PostgreSQL's contype codes: p primary key, f foreign key, c check, u unique, x exclusion. An
    // exclusion uses the same sentence as a unique key.
    static const QHash<QString, int> tipos{{QStringLiteral("p"), 0}, {QStringLiteral("f"), 1}, {QStringLiteral("c"), 2},
                                           {QStringLiteral("u"), 5}, {QStringLiteral("x"), 5}};
    // 6 stands for a kind with no sentence, such as a constraint trigger; Traduz then falls back
    // to its general integrity message.
    r.Tipo = tipos.value(tipo, 6);
    if (r.Tipo == 6)
        return false;
    r.Tabela1 = q.FieldByName(QStringLiteral("TABELA")).AsString().toUpper();
    // A constraint on no particular column gives an empty list, which leaves Nome2 empty and leads
    // MontaMensagem to its whole-row sentence.
    const QStringList colunas = q.FieldByName(QStringLiteral("COLUNAS")).AsString().toUpper().split(
        QLatin1Char(','), Qt::SkipEmptyParts);
    const QString referida = q.FieldByName(QStringLiteral("REFERIDA")).AsString().toUpper();
    q.Close();
    r.UsuarioTabela1 = tituloTabela(r.Tabela1);
    if (r.Tipo == 1) {
        r.Nome2 = referida;
        r.Usuario2 = tituloTabela(referida);
    } else if (r.Tipo != 0) {
        r.Nome2 = colunas.join(QStringLiteral(", "));
        r.Usuario2 = nomesColunas(r.Tabela1, colunas);
    }
    traduzida = MontaMensagem(r);
    return true;
}

// Returns true in every case: details that cannot be found stay empty and MontaMensagem leaves
// them out of the sentence.
bool TfrmMsgDBError::traduzValor(const EDatabaseError &erro, QString &traduzida)
{
    TmsgDBErro r;
    const QString estado = erro.SqlState();
    // 11, the invalid date, is what remains for 22007 and 22008, the other two states Traduz sends
    // here.
    r.Tipo = estado == QStringLiteral("22001") ? 7 : estado == QStringLiteral("22003") ? 8 : estado == QStringLiteral("22P02") ? 10 : 11;
    // Only this exception type carries the table and column; for any other, both names stay empty.
    if (const auto *valor = dynamic_cast<const EValorForaDaColuna *>(&erro)) {
        r.Tabela1 = valor->Tabela.toUpper();
        r.Nome2 = valor->Coluna.toUpper();
        r.UsuarioTabela1 = tituloTabela(r.Tabela1);
        r.Usuario2 = nomesColunas(r.Tabela1, {r.Nome2});
    }
    // "value too long for type character varying(60)"; "A field with precision 15, scale 4
    // must round to an absolute value less than 10^11."
    static const QRegularExpression tamanho(QStringLiteral("\\((\\d+)\\)"));
    static const QRegularExpression digitos(QStringLiteral("precision (\\d+), scale (\\d+)"));
    // Takes the quoted value at the end of the message: 'invalid input syntax for type integer:
    // "abc"' gives abc.
    static const QRegularExpression citado(QStringLiteral(": \"(.*)\"\\s*$"));
    if (r.Tipo >= 10) {
        r.Limite = citado.match(erro.Message()).captured(1);
    } else if (r.Tipo == 7) {
        r.Limite = tamanho.match(erro.Message()).captured(1);
    } else if (const QRegularExpressionMatch m = digitos.match(erro.FullText()); m.hasMatch()) {
        // Precision minus scale is the number of digits allowed before the decimal comma:
        // precision 15 and scale 4 give 11. It reads FullText because PostgreSQL puts this
        // sentence in the DETAIL line, not in the message.
        r.Limite = QString::number(m.captured(1).toInt() - m.captured(2).toInt());
    }
    traduzida = MontaMensagem(r);
    return true;
}

// An empty result means the dictionary has no title, and the sentence then uses the physical table
// name. Both sides are compared in upper case, so the case of the argument does not matter.
QString TfrmMsgDBError::tituloTabela(const QString &tabela)
{
    if (tabela.isEmpty())
        return QString();
    Query q(&conexaoDicionario());
    q.SQL().SetText(QStringLiteral("SELECT NOMTAB FROM TT_ARQ WHERE UPPER(PATH) = UPPER(CAST(:NOME AS TEXT))"));
    q.ParamByName(QStringLiteral("NOME")).SetAsString(tabela);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}

QString TfrmMsgDBError::nomesColunas(const QString &tabela, const QStringList &colunas)
{
    // the dictionary's names when it has one for every column; else none (the columns' own
    // names are shown)
    QStringList nomes;
    for (const QString &coluna : colunas) {
        const QString nome = usuarioColuna(tabela, coluna).trimmed();
        // One column without a title discards the titles already collected, so a sentence does not
        // mix dictionary names with physical ones.
        if (nome.isEmpty())
            return QString();
        nomes << nome;
    }
    return nomes.join(QStringLiteral(", "));
}

// The reference belongs to the application or to this dialog, and a later call may replace the
// dialog's own connection, so callers fetch it again for each query instead of keeping it.
Connection &TfrmMsgDBError::conexaoDicionario()
{
    Connection &geral = SharedDatabase();
    if (!geral.InTransaction())
        return geral;
    // The shared database is inside a transaction that the error may have aborted: the
    // dictionary is read through a session of its own.
    const ConnectionParams p = geral.Params();
    // The private session is kept between errors while it stays connected and points to the same
    // host, port, database and user; otherwise it is dropped and opened again below.
    if (conexaoPropria_) {
        const ConnectionParams &q = conexaoPropria_->Params();
        if (q.host != p.host || q.port != p.port || q.database != p.database || q.user != p.user || !conexaoPropria_->Connected())
            conexaoPropria_.reset();
    }
    if (!conexaoPropria_) {
        // The dialog's address in hexadecimal keeps the connection name distinct among dialogs
        // alive at the same time.
        conexaoPropria_ = std::make_unique<Connection>(
            QStringLiteral("frmMsgDBError_%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
        // If this throws, the object stays but is not connected, so the next call discards it and
        // tries again.
        conexaoPropria_->Open(p);
    }
    return *conexaoPropria_;
}

bool TfrmMsgDBError::localizaTabela(const QString &codigoDado, const QString &restoNome, QString &fisico, QString &usuario)
{
    QString codigo = codigoDado;
    // A four-character code carries a family letter. W, L, P and R are removed, so "LGRA" is
    // looked up as "GRA", while D stays part of the code, as in "DGRA". Any other letter means the
    // name is not the dictionary's kind. Codes of other lengths are used as given.
    if (codigo.size() == 4) {
        const QChar inicial = codigo.at(0);
        if (QStringLiteral("WLPR").contains(inicial))
            codigo = codigo.mid(1);
        else if (inicial != QLatin1Char('D'))
            return false;
    }
    // Closed before the connection and the SQL change, since the same query object serves every
    // lookup.
    DicionarioTbl->Close();
    DicionarioTbl->SetConnection(&conexaoDicionario());
    DicionarioTbl->SQL().Clear();
    DicionarioTbl->SQL().Add(QStringLiteral("SELECT NOMTAB,PATH FROM TT_ARQ WHERE CODTAB = :NOME"));
    DicionarioTbl->ParamByName(QStringLiteral("NOME")).SetAsString(codigo);
    DicionarioTbl->Open();
    if (!DicionarioTbl->IsEmpty()) {
        usuario = DicionarioTbl->FieldByName(QStringLiteral("NOMTAB")).AsString();
        fisico = DicionarioTbl->FieldByName(QStringLiteral("PATH")).AsString().trimmed();
        DicionarioTbl->Close();
        return true;
    }
    DicionarioTbl->Close();
    // A code the dictionary lacks still counts as found: the code itself stands in for the
    // physical name, and the function returns true so that a sentence can be built.
    fisico = codigo;
    if (ColunaIdentificadorLinha() == QStringLiteral("ROWID")) {
        // Oracle: the table the foreign key of that name refers to.
        DicionarioTbl->SQL().Clear();
        DicionarioTbl->SQL().Add(QStringLiteral(
            " SELECT DISTINCT R.TABLE_NAME AS NAME    FROM sys.dba_constraints c, sys.dba_cons_columns r    "
            "       WHERE R.constraint_name = c.r_constraint_name                   and r.owner = c.r_owner    "
            "                                   AND C.CONSTRAINT_NAME = :RESTRICAO    AND c.owner = 'LOJARA'"));
        // The constraint name is rebuilt from the part after the prefix, so "PRO_GRA" searches for
        // "FK_PRO_GRA". When no such foreign key exists usuario stays empty and the sentence uses
        // fisico.
        DicionarioTbl->ParamByName(QStringLiteral("RESTRICAO")).SetAsString(QStringLiteral("FK_") + restoNome);
        DicionarioTbl->Open();
        usuario = DicionarioTbl->IsEmpty() ? QString() : DicionarioTbl->FieldByName(QStringLiteral("NAME")).AsString();
        DicionarioTbl->Close();
    } else {
        usuario = codigoDado;
    }
    return true;
}

// Table and column are compared exactly as given. An empty result means the dictionary has no name
// for that column; the text is returned untrimmed, and the callers trim it.
QString TfrmMsgDBError::usuarioColuna(const QString &tabela, const QString &coluna)
{
    DicionarioCol->Close();
    DicionarioCol->SetConnection(&conexaoDicionario());
    DicionarioCol->SQL().Clear();
    DicionarioCol->SQL().Add(QStringLiteral("SELECT LAY.NOMCPO,LAY.NOMUSU FROM TT_ARQ ARQ, TT_LAY LAY WHERE ARQ.CODTAB = LAY.CODTAB"
                                            " AND ARQ.PATH = :NOMETBL AND LAY.NOMCPO = :NOMECOL "));
    DicionarioCol->ParamByName(QStringLiteral("NOMETBL")).SetAsString(tabela);
    DicionarioCol->ParamByName(QStringLiteral("NOMECOL")).SetAsString(coluna);
    DicionarioCol->Open();
    // Copied before Close, since the row is no longer available afterwards.
    const QString usuario = DicionarioCol->IsEmpty() ? QString() : DicionarioCol->FieldByName(QStringLiteral("NOMUSU")).AsString();
    DicionarioCol->Close();
    return usuario;
}

// Builds the sentence from the fields alone, without queries. An empty title falls back to the
// physical name, so callers must leave a title empty, not blank, when it is unknown.
QString TfrmMsgDBError::MontaMensagem(const TmsgDBErro &r)
{
    const bool sem1 = r.UsuarioTabela1.isEmpty();
    const bool sem2 = r.Usuario2.isEmpty();
    const QString aspas = QStringLiteral("\"");
    // Reads 'Em "Produtos"' when the table has a title and "Na tabela TT_PRO" when it has none.
    const QString a = sem1 ? QString(QStringLiteral("Na tabela ") + r.Tabela1) : QString(QStringLiteral("Em ") + aspas + r.UsuarioTabela1 + aspas);
    const QString b = sem2 ? r.Nome2 : QString(aspas + r.Usuario2 + aspas);
    // Types 7 to 11 are handled before the switch because their sentences must also read well with
    // no table or column, which the ones in the switch do not allow for.
    if (r.Tipo == 10 || r.Tipo == 11) {
        // "Em "Produtos", o valor "abc" informado em "Preço de Venda" não é um número válido..."
        QString texto = r.Tabela1.isEmpty() ? QStringLiteral("O valor") : QString(a + QStringLiteral(", o valor"));
        if (!r.Limite.isEmpty())
            texto += QStringLiteral(" ") + aspas + r.Limite + aspas;
        texto += QStringLiteral(" informado");
        if (!r.Nome2.isEmpty())
            texto += QStringLiteral(" em ") + b;
        return texto + (r.Tipo == 10 ? QStringLiteral(" não é um número válido. Informe o número com a vírgula antes dos "
                                                      "decimais e tente outra vez.")
                                     : QStringLiteral(" não é uma data válida. Informe a data como dd/mm/aaaa e tente "
                                                      "outra vez."));
    }
    if (r.Tipo == 7 || r.Tipo == 8) {
        // a value beyond its column: "Em "Produtos", o valor informado em "Descrição" ..."; the
        // table and the column only when known
        QString texto = r.Tabela1.isEmpty() ? QStringLiteral("O valor informado") : QString(a + QStringLiteral(", o valor informado"));
        if (!r.Nome2.isEmpty())
            texto += QStringLiteral(" em ") + b;
        if (r.Tipo == 7)
            return texto + QStringLiteral(" tem mais caracteres do que o campo aceita")
                   + (r.Limite.isEmpty() ? QString() : QString(QStringLiteral(" (até ") + r.Limite + QLatin1Char(')')))
                   + QStringLiteral(". Diminua o texto e tente outra vez.");
        // With Limite "11" the middle part reads "(até 11 dígitos antes da vírgula)"; with no
        // limit the parenthesis is left out.
        return texto + QStringLiteral(" é maior do que o campo aceita")
               + (r.Limite.isEmpty() ? QString()
                                     : QString(QStringLiteral(" (até ") + r.Limite + QStringLiteral(" dígitos antes da vírgula)")))
               + QStringLiteral(". Informe um valor menor e tente outra vez.");
    }
    if (r.Tipo == 9)
        return (r.Tabela1.isEmpty() ? QStringLiteral("O banco de dados") : QString(a + QStringLiteral(", o banco de dados")))
               + QStringLiteral(" recusou a gravação por uma regra de integridade dos dados. Verifique os valores "
                                "informados e tente novamente.");
    // Has to come before the switch, whose sentences for these two types would otherwise have a
    // gap where the column name belongs.
    if ((r.Tipo == 2 || r.Tipo == 5) && r.Nome2.isEmpty())
        // a rule or uniqueness of the whole row, no column named
        return r.Tipo == 2 ? a + QStringLiteral(", tentou-se gravar um valor que não é válido. Verifique os valores permitidos e "
                                                "tente novamente.")
                           : a + QStringLiteral(", tentou-se gravar um registro que já existe.");
    // c and d are used for the foreign key alone, where the second half of the sentence names the
    // two tables in the opposite order.
    const QString c = sem2 ? QString(QStringLiteral("na tabela ") + r.Nome2) : QString(QStringLiteral("em ") + aspas + r.Usuario2 + aspas);
    const QString d = sem1 ? r.Tabela1 : QString(aspas + r.UsuarioTabela1 + aspas);
    switch (r.Tipo) {
    case 0:
        return a + QStringLiteral(", já existe um item com este código. Defina um código exclusivo e tente novamente.");
    // The same constraint fails both when a child row has no parent and when a parent still in use
    // is deleted, so both cases are listed. With "Produtos" referring to "Grupos", the code must
    // exist in "Grupos", and before removing it there it must be removed from "Produtos".
    case 1:
        return QStringLiteral("Ocorreu uma das situações abaixo:") + kQuebra + QStringLiteral("1) ") + a
               + QStringLiteral(", tentou-se gravar um código que precisar existir em ") + b
               + QStringLiteral(". Entre com um código existente e tente mais uma vez.") + kQuebra
               + QStringLiteral("2) Antes de eliminar um código ") + c + QStringLiteral(", é preciso eliminá-lo em ") + d
               + QLatin1Char('.');
    case 2:
        return a + QStringLiteral(", tentou-se gravar um valor em ") + b
               + QStringLiteral(" que não é válido. Verifique os valores permitidos e tente novamente.");
    case 3:
        return a + QStringLiteral(", faltou definir um valor para ") + b + QStringLiteral(". Informe qual o valor e tente outra vez.");
    // Alternate and unique keys share one sentence.
    case 4:
    case 5:
        return a + QStringLiteral(", tentou-se gravar um valor em ") + b + QStringLiteral(" que já é utilizado.");
    // Reached by a Tipo without a sentence, such as the 6 that traduzCatalogo filters out before
    // calling.
    default:
        return QString();
    }
}
