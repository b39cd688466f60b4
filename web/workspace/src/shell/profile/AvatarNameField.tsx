// The editable avatar and the user name with its rename.
import { CheckOutlined, EditOutlined } from '@ant-design/icons';
import { Input, message } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { updateUser, updateUsername, userActions, userSelectors } from '../../entities/user';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { AvatarImage } from './AvatarImage';

export function profileDisplayName(user: Record<string, unknown> | null | undefined): string {
  const name = [user?.preferred_username, user?.nickname, user?.username, user?.name].find((v) => typeof v === 'string' && v !== '');
  return (name as string | undefined) ?? '-';
}

export function AvatarNameField({ onChangeEmail }: { onChangeEmail?: (email: string) => void }) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const user = useAppSelector(userSelectors.user);
  const avatar = useAppSelector(userSelectors.userAvatar);
  const [editing, setEditing] = useState(false);
  const [value, setValue] = useState('');
  const blank = value.trim() === '';

  const save = async () => {
    if (blank) return;
    try {
      await dispatch(updateUsername({ preferred_username: value })).unwrap();
      const info = (await dispatch(updateUser()).unwrap()) as Record<string, unknown> | null;
      const email = typeof info?.email === 'string' ? info.email : '';
      dispatch(userActions.setUser({ preferred_username: info?.preferred_username, email }));
      setEditing(false);
      onChangeEmail?.(email);
      void message.success(t('common.updateUsernameSuccess'));
    } catch {
      // The field stays open and the stored user unchanged.
    }
  };

  return (
    <div className="profile-row avatar-name-field">
      <AvatarImage src={avatar} editable style={{ width: 56, height: 56 }} />
      {editing ? (
        <>
          <Input
            size="small"
            style={{ width: 150 }}
            value={value}
            aria-label={t('userMenu.actions.myAccount')}
            onChange={(event) => setValue(event.target.value)}
            onPressEnter={() => void save()}
          />
          <button type="button" className="header-icon-button" aria-label={t('common.confirm')} disabled={blank} onClick={() => void save()}>
            <CheckOutlined />
          </button>
        </>
      ) : (
        <>
          <span className="avatar-name-field__name">{profileDisplayName(user)}</span>
          <button
            type="button"
            className="header-icon-button"
            aria-label={t('common.edit')}
            onClick={() => {
              setValue(typeof user?.preferred_username === 'string' ? user.preferred_username : '');
              setEditing(true);
            }}
          >
            <EditOutlined />
          </button>
        </>
      )}
    </div>
  );
}

export default AvatarNameField;
