-- One user per login: a nickname is typed in any case and with blanks around it (the login
-- trims it and turns it to upper case), an external code with or without its leading zeros
-- (the login pads it with zeros to its 10 characters). A second user that would answer to the
-- same login is refused, deactivated users included; an empty code is no code.
-- An installation whose users already answer two to a login gets each rule once they are told
-- apart (db/regras.sql); meanwhile the login confirms nobody by a text two users answer to.
CALL public.aplica_regra_unica(
  'ux_tt_usu_apeusu', 'tt_usu', 'CREATE UNIQUE INDEX ux_tt_usu_apeusu ON tt_usu (upper(trim(apeusu)))',
  'upper(trim(apeusu))', 'true', ARRAY['apeusu', 'nomusu', 'signat'],
  'um usuário por apelido, sem distinguir maiúsculas de minúsculas nem contar os espaços em volta; enquanto houver '
  'dois, o login não aceita esse apelido',
  'dê a cada um desses usuários um apelido só seu (ou apague o que sobrar) na tabela TT_USU');
CALL public.aplica_regra_unica(
  'ux_tt_usu_codext', 'tt_usu',
  'CREATE UNIQUE INDEX ux_tt_usu_codext ON tt_usu (lpad(trim(codext), 10, ''0'')) WHERE trim(codext) <> ''''',
  'lpad(trim(codext), 10, ''0'')', 'trim(codext) <> ''''', ARRAY['codext', 'apeusu', 'signat'],
  'um usuário por código externo, com ou sem os zeros à esquerda; enquanto houver dois, o login não aceita esse código',
  'dê a cada um desses usuários um código externo só seu (ou deixe-o vazio) na tabela TT_USU');
