-- One user per login: a nickname is typed in any case and with blanks around it (the login
-- trims it and turns it to upper case), an external code with or without its leading zeros
-- (the login pads it with zeros to its 10 characters). A second user that would answer to the
-- same login is refused, deactivated users included; an empty code is no code.
CREATE UNIQUE INDEX ux_tt_usu_apeusu ON tt_usu (upper(trim(apeusu)));
CREATE UNIQUE INDEX ux_tt_usu_codext ON tt_usu (lpad(trim(codext), 10, '0')) WHERE trim(codext) <> '';
