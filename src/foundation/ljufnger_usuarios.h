// Users, passwords and permissions: finding a user, the two password digests (MD5 and the
// legacy pair), the password policy, expiry, changing a password in TT_USU and on the
// server, the database owner's user, and permissions applied to menus and toolbars.
// Every database helper runs its own query on the shared database (DBGeral) and binds the
// typed texts.
#pragma once
#include <QBitArray>
#include <QMenu>
#include <QString>
#include <QToolBar>
#include <QWidget>

class QWidget;
class QMenu;
class QToolBar;

// The active user (SIGNAT not negative) whose external code (a numeric text, padded to ten
// digits) or nickname (upper case) is the trimmed text.
bool LocalizaUsuario(const QString &texto, QString &filusu, QString &codusu);
// The legacy digest (variant 1 for SENHA1, 2 for SENHA2): empty when the trimmed password,
// branch or user code is empty; EConvertError when the user code is not a number.
QString CodificaSenha(const QString &filial, const QString &codigo, int variante, const QString &senha);
// The three digests a typed password is compared by: the legacy pair of the user's branch and
// code (both empty where CodificaSenha gives none or the code is not a number) and the MD5
// digest of the trimmed password in hexadecimal.
struct DigestosSenha {
    QString senha1, senha2, csenha;
};
DigestosSenha CalculaDigestosSenha(const QString &filial, const QString &codigo, const QString &senha);
// User (external code when the text is a number, else the nickname, as typed) and password
// match, by the MD5 digest when the user has one, else by the legacy digests. On success
// the user's key, permission text and, when asked, signature (negative: deactivated). One
// statement reads the user's row with its digests, so the key given back is always that of
// the row whose password matched; a text that answers to more than one row matches nothing.
bool ConfereUsuarioSenha(const QString &usuario, const QString &senha, QString &filusu, QString &codusu,
                         QString &permissoes, int *signat = nullptr);
// The message of the first rule of the password policy the new password breaks; empty when
// it is acceptable.
QString ValidaPoliticaSenha(const QString &apelido, const QString &senha, const QString &confirmacao);
// The user's password is out of date (only while TT_CFG.EXPIRAR_SENHA is 1 or more).
bool SenhaExpirada(const QString &apelido);
// Stores the new password in TT_USU (MD5 digest, legacy digests cleared, validity moved on
// when the password changes) and, when the nickname is also a database user, on the
// server. The error text is empty on success.
void AlteraSenha(const QString &apelido, const QString &novaSenha, QString &erro);
// The database has a login user of exactly that name.
bool ExisteUsuarioBanco(const QString &nome);
// The database owner's user name, read once per process (again when forced); "LOJARA" when
// it cannot be read. Never raises.
QString DonoBanco(bool forcaLeitura = false);

// Permission N (1..size) is entry N-1. A menu item or toolbar button carries its number in
// the dynamic property "Tag"; 0, negative or beyond the entries: not governed.
// Menu items without permission are disabled; items that are not governed pass the rule to
// their own sub-menus.
void AplicaPermissoesMenu(QWidget *menu, const QBitArray &permissoes);
// Toolbar buttons without permission are hidden.
void AplicaPermissoesToolBar(QToolBar *barra, const QBitArray &permissoes);
